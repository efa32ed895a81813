#include "share/hidden_password.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "decoder/ascii_case.h"

namespace zarvo {
namespace {

constexpr std::string_view kStars = "********";  // as many whatever its length

std::optional<int> HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<int> HexByte(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    const std::optional<int> digit = HexValue(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return value;
}

// Where each way `text` may spell `byte` at `at` ends: the byte itself in
// either letter case, %XX and "+" as a form or URL encodes it, and a JSON
// string's escapes.
void SpellingsOf(char byte, std::string_view text, std::size_t at, std::vector<std::size_t>& ends) {
  if (at >= text.size()) return;
  const auto value = static_cast<unsigned char>(byte);
  const std::string_view rest = text.substr(at);
  if (LowerAscii(rest[0]) == LowerAscii(byte)) ends.push_back(at + 1);
  if (byte == ' ' && rest[0] == '+') ends.push_back(at + 1);
  if (rest[0] == '%' && rest.size() >= 3 && HexByte(rest.substr(1, 2)) == value) {
    ends.push_back(at + 3);
  }
  if (rest[0] != '\\' || rest.size() < 2) return;
  static constexpr std::array<std::pair<char, char>, 8> kEscapes = {{{'"', '"'},
                                                                     {'\\', '\\'},
                                                                     {'/', '/'},
                                                                     {'n', '\n'},
                                                                     {'r', '\r'},
                                                                     {'t', '\t'},
                                                                     {'b', '\b'},
                                                                     {'f', '\f'}}};
  for (const auto& [escape, meaning] : kEscapes) {
    if (rest[1] == escape && byte == meaning) ends.push_back(at + 2);
  }
  if (rest[1] == 'u' && rest.size() >= 6 && HexByte(rest.substr(2, 4)) == value) {
    ends.push_back(at + 6);
  }
}

// The UTF-8 sequence at the start of `bytes` as its length and code point,
// for a JSON writer that escapes all but ASCII as \uXXXX; nullopt for ASCII,
// a broken sequence or one beyond \uFFFF.
std::optional<std::pair<std::size_t, int>> Utf8Sequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC0 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || bytes.size() < length) return std::nullopt;
  int code_point = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t n = 1; n < length; ++n) {
    const auto next = static_cast<unsigned char>(bytes[n]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return std::pair{length, code_point};
}

// How many bytes of `text` from `at` spell `password`, each byte in any of
// its spellings; 0 when they do not. The spellings overlap ("%" may be a
// byte or begin %25), so every way is followed: a way is how many bytes of
// the password are spelled and where the text then stands.
std::size_t SpelledLength(std::string_view text, std::size_t at, std::string_view password) {
  std::set<std::pair<std::size_t, std::size_t>> ways{{0, at}};  // fewest bytes spelled first
  std::size_t longest = 0;
  std::vector<std::size_t> ends;
  while (!ways.empty()) {
    const auto [spelled, end] = *ways.begin();
    ways.erase(ways.begin());
    if (spelled == password.size()) {
      longest = std::max(longest, end - at);
      continue;
    }
    ends.clear();
    SpellingsOf(password[spelled], text, end, ends);
    for (const std::size_t next : ends) ways.emplace(spelled + 1, next);
    const std::string_view rest = text.substr(end);
    const auto sequence = Utf8Sequence(password.substr(spelled));
    if (sequence && rest.size() >= 6 && rest.starts_with("\\u") &&
        HexByte(rest.substr(2, 4)) == sequence->second) {
      ways.emplace(spelled + sequence->first, end + 6);
    }
  }
  return longest;
}

std::optional<int> Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;  // the URL-safe alphabet too
  if (c == '/' || c == '_') return 63;
  return std::nullopt;
}

std::string Base64Decoded(std::string_view digits) {
  std::string bytes;
  unsigned bits = 0;
  int bit_count = 0;
  for (const char c : digits) {
    bits = (bits << 6) | static_cast<unsigned>(*Base64Value(c));
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  return bytes;
}

// Basic authentication sends Base64 of "user:password"; a server that
// repeats the header repeats that. Every run of Base64 digits that holds the
// password, read from any of the four places a group may begin, is starred.
std::string WithoutBase64Password(std::string text, std::string_view password) {
  for (std::size_t start = 0; start < text.size();) {
    if (!Base64Value(text[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < text.size() && Base64Value(text[end])) ++end;
    bool holds_password = false;
    const std::string_view run = std::string_view(text).substr(start, end - start);
    for (std::size_t offset = 0; offset < 4 && offset < run.size() && !holds_password; ++offset) {
      holds_password = Base64Decoded(run.substr(offset)).find(password) != std::string::npos;
    }
    if (!holds_password) {
      start = end;
      continue;
    }
    while (end < text.size() && text[end] == '=') ++end;
    text.replace(start, end - start, kStars);
    start += kStars.size();
  }
  return text;
}

}  // namespace

std::string WithoutPassword(std::string text, std::string_view password) {
  if (password.empty()) return text;
  text = WithoutBase64Password(std::move(text), password);
  for (std::size_t at = 0; at < text.size();) {
    // Most bytes can begin no spelling: "%", "+" and "\\" begin the escaped ones.
    const bool may_begin = LowerAscii(text[at]) == LowerAscii(password[0]) || text[at] == '%' ||
                           text[at] == '+' || text[at] == '\\';
    const std::size_t length = may_begin ? SpelledLength(text, at, password) : 0;
    if (length == 0) {
      ++at;
      continue;
    }
    text.replace(at, length, kStars);
    at += kStars.size();
  }
  return text;
}

}  // namespace zarvo
