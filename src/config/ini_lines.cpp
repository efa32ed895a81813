/*
 * Feeds a settings file to inih one line at a time and turns the first fault into a message.
 * IniLines holds the unread text, the number of lines handed over and the first fault. inih pulls
 * each line through the static Read, which forwards to NextLine; a null return ends inih's
 * reading, so a refused line or heading stops the parse there. IniParser owns an IniLines whose
 * heading callback calls TakeHeading, while inih's key handler reaches TakeKey through OnKey.
 * ParseAll then asks Error to report whichever fault came first.
 */
#include "config/ini_lines.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "decoder/file_error.h"

namespace zarvo {
namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

// An empty or all-blank text gives npos here and so an empty view; otherwise a last non-blank
// exists. Example: "  a b\t" gives first 2, last 4, so substr(2, 3) is "a b".
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// from_chars takes no leading '+', so one is dropped first; "+-3" keeps it and fails. The whole
// text must be read, so "6,0" and "8.4 V" fail; "inf" parses but isfinite rejects it; empty text
// fails.
std::optional<double> ParseIniNumber(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

IniLines::IniLines(std::string_view text, OnHeading on_heading)
    : rest_(text), on_heading_(std::move(on_heading)) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);  // the BOM some editors write
}

// inih hands back the pointer ParseAll gave it, which is the IniLines.
char* IniLines::Read(char* buffer, int size, void* lines) {
  return static_cast<IniLines*>(lines)->NextLine(buffer, static_cast<std::size_t>(size));
}

// Only the first fault is kept, with the line being read; later refusals still return false but
// leave it as it is.
bool IniLines::Refuse(std::string reason) {
  if (!fault_) fault_ = Fault{line_number_, std::move(reason)};
  return false;
}

std::optional<std::string> IniLines::Error(int inih_result, std::string_view path,
                                           std::string_view syntax_reason) const {
  const auto message = [path](int line, std::string_view reason) {
    return std::string(path) + " line " + std::to_string(line) + ": " + std::string(reason);
  };
  if (inih_result > 0 && (!fault_ || inih_result < fault_->line)) {
    return message(inih_result, syntax_reason);
  }
  if (fault_) return message(fault_->line, fault_->reason);
  if (inih_result < 0) return FileError{std::string(path), "read", std::strerror(ENOMEM)}.Message();
  return std::nullopt;
}

// Once a fault is recorded or the text is used up, null ends inih's loop. The count rises before
// any check, so a refusal names this line. A line ends at LF, and a CR before it is dropped.
char* IniLines::NextLine(char* buffer, std::size_t size) {
  if (fault_ || rest_.empty()) return nullptr;
  ++line_number_;
  const std::size_t end = rest_.find('\n');
  std::string_view line = rest_.substr(0, end);
  rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  // inih takes an indented line for the continuation of the value before;
  // here an indent means nothing, so it is not handed on.
  line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
  line_text_ = line;
  // inih treats the buffer as a C string, so a NUL would silently cut the line short.
  if (line.find('\0') != std::string_view::npos) {
    return Refuse("the line holds a NUL byte"), nullptr;
  }
  // inih's buffer holds the line, its line feed and a NUL.
  if (line.size() + 2 > size) {
    return Refuse("the line is longer than the " + std::to_string(size - 2) +
                  " characters a line may hold"),
           nullptr;
  }
  // The heading reaches on_heading_ before inih sees the line; if it is refused, null stops the
  // reading at this line.
  if (line.starts_with('[')) {
    const std::size_t close = line.find(']');
    // A heading without its ] is left for inih to refuse.
    if (close != std::string_view::npos && !on_heading_(TrimBlanks(line.substr(1, close - 1)))) {
      return nullptr;
    }
  }
  line.copy(buffer, line.size());
  buffer[line.size()] = '\n';
  buffer[line.size() + 1] = '\0';
  return buffer;
}

// The lambda only stores this; TakeHeading, which is virtual, runs later during ParseAll, once the
// derived reader is fully built.
IniParser::IniParser(std::string_view text)
    : lines_(text, [this](std::string_view name) { return TakeHeading(name); }) {}

std::optional<std::string> IniParser::ParseAll(std::string_view path,
                                               std::string_view syntax_reason) {
  return lines_.Error(ini_parse_stream(&IniLines::Read, &lines_, &OnKey, this), path,
                      syntax_reason);
}

// The section is ignored because headings already reach TakeHeading through NextLine. A null name
// or value becomes "". TakeKey's false becomes 0, which inih counts as a handler error.
int IniParser::OnKey(void* parser, const char*, const char* name, const char* value) {
  return static_cast<IniParser*>(parser)->TakeKey(name != nullptr ? name : "",
                                                  value != nullptr ? value : "");
}

}  // namespace zarvo
