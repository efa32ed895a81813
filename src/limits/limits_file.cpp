#include "limits/limits_file.h"

#include <ini.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "decoder/display_format.h"
#include "decoder/file_error.h"
#include "decoder/small_file.h"
#include "decoder/user_files.h"

namespace zarvo {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The keys of a section; the four limits in the order their values must keep.
enum FileKey {
  kRedLowKey,
  kYellowLowKey,
  kYellowHighKey,
  kRedHighKey,
  kRedKey,
  kYellowKey,
  kPersistenceKey,
  kFileKeyCount,
};
constexpr int kNumberKeyCount = 4;
constexpr std::array<std::string_view, kFileKeyCount> kKeyNames = {
    "red_low", "yellow_low", "yellow_high", "red_high", "red", "yellow", "persistence"};
constexpr std::array<std::optional<double> ChannelLimits::*, kNumberKeyCount> kNumberFields = {
    &ChannelLimits::red_low, &ChannelLimits::yellow_low, &ChannelLimits::yellow_high,
    &ChannelLimits::red_high};

std::optional<double> ParseNumber(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseWholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc{} || result.ptr != end) return std::nullopt;
  return value;
}

// The words the grid may show for a word channel, in the order of the bytes that give them.
std::vector<std::string> WordsShown(int channel) {
  std::vector<std::string> words;
  for (int byte = 0; byte < 256; ++byte) {
    std::string word = FormatChannelValue(channel, Convert(kChannels[channel].conversion, byte));
    if (std::ranges::find(words, word) == words.end()) words.push_back(std::move(word));
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Hands the text to inih one line per call, counting lines: the handler of
// this inih build is not told a key's line, and it is not called for a
// section heading, so headings are taken here as they pass.
class LimitsParser {
 public:
  LimitsParser(std::string_view text, std::string_view path) : rest_(text), path_(path) {
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);  // the BOM some editors write
  }

  LimitsRead Parse() {
    const int inih_fault_line = ini_parse_stream(&ReadLine, this, &OnKey, this);
    LimitsRead read;
    if (inih_fault_line > 0 && (!fault_ || inih_fault_line < fault_->line)) {
      read.error =
          Message(inih_fault_line, "expected a [channel] heading, key = value or a comment");
    } else if (fault_) {
      read.error = Message(fault_->line, fault_->reason);
    } else if (inih_fault_line < 0) {
      read.error = FileError{std::string(path_), "read", std::strerror(ENOMEM)}.Message();
    } else {
      read.limits = limits_;
    }
    return read;
  }

 private:
  struct Fault {
    int line;
    std::string reason;
  };

  static char* ReadLine(char* buffer, int size, void* parser) {
    return static_cast<LimitsParser*>(parser)->NextLine(buffer, static_cast<std::size_t>(size));
  }
  static int OnKey(void* parser, const char*, const char* name, const char* value) {
    return static_cast<LimitsParser*>(parser)->TakeKey(name != nullptr ? name : "",
                                                       value != nullptr ? value : "");
  }

  std::string Message(int line, const std::string& reason) const {
    return std::string(path_) + " line " + std::to_string(line) + ": " + reason;
  }

  bool Refuse(std::string reason) {
    if (!fault_) fault_ = Fault{line_number_, std::move(reason)};
    return false;
  }

  char* NextLine(char* buffer, std::size_t size) {
    if (fault_ || rest_.empty()) return nullptr;
    ++line_number_;
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // inih takes an indented line for the continuation of the value before;
    // here an indent means nothing, so it is not handed on.
    line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
    if (line.find('\0') != std::string_view::npos)
      return Refuse("the line holds a NUL byte"), nullptr;
    // inih's buffer holds the line, its line feed and a NUL.
    if (line.size() + 2 > size) {
      return Refuse("the line is longer than " + std::to_string(size - 2) + " characters"), nullptr;
    }
    if (line.starts_with('[') && !TakeHeading(line)) return nullptr;
    line.copy(buffer, line.size());
    buffer[line.size()] = '\n';
    buffer[line.size() + 1] = '\0';
    return buffer;
  }

  bool TakeHeading(std::string_view line) {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return true;  // inih refuses it
    const std::string_view name = Trim(line.substr(1, close - 1));
    const auto entry =
        std::ranges::find_if(kChannels, [name](const Channel& c) { return c.name == name; });
    if (entry == kChannels.end()) return Refuse("no channel is named " + Quoted(name));
    const int channel = entry->number;
    if (heading_lines_[channel] != 0) {
      return Refuse("[" + std::string(name) + "] is given a second time (first on line " +
                    std::to_string(heading_lines_[channel]) + ")");
    }
    heading_lines_[channel] = line_number_;
    channel_ = channel;
    return true;
  }

  bool TakeKey(std::string_view name, std::string_view value) {
    if (channel_ < 0) return Refuse(std::string(name) + " comes before any [channel] heading");
    const std::string channel_name(kChannels[channel_].name);
    const bool numbers = ShowsNumber(kChannels[channel_].display);
    const auto known = std::ranges::find(kKeyNames, name);
    if (known == kKeyNames.end()) {
      return Refuse("unknown key " + Quoted(name) + "; " + channel_name + " takes " +
                    (numbers ? "red_low, yellow_low, yellow_high, red_high and persistence"
                             : "red, yellow and persistence"));
    }
    const auto key = static_cast<FileKey>(known - kKeyNames.begin());
    int& first_line = key_lines_[channel_][key];
    if (first_line != 0) {
      return Refuse(std::string(name) + " is given a second time in [" + channel_name +
                    "] (first on line " + std::to_string(first_line) + ")");
    }
    first_line = line_number_;
    if (key == kPersistenceKey) return TakePersistence(value);
    const bool number_key = key < kNumberKeyCount;
    if (number_key && !numbers) {
      return Refuse(channel_name + " shows words (" + Joined(WordsShown(channel_)) +
                    "): it takes red and yellow, not " + std::string(name));
    }
    if (!number_key && numbers) {
      return Refuse(channel_name +
                    " shows numbers: it takes red_low, yellow_low, yellow_high and red_high, not " +
                    std::string(name));
    }
    if (value.empty()) return true;
    return number_key ? TakeLimit(key, value) : TakeWords(key, value);
  }

  bool TakePersistence(std::string_view value) {
    if (value.empty()) return true;
    const std::optional<int> frames = ParseWholeNumber(value);
    if (!frames || *frames < 1) {
      return Refuse("persistence " + Quoted(value) + " is not a whole number of 1 or more");
    }
    limits_.channels[channel_].persistence = *frames;
    return true;
  }

  bool TakeLimit(FileKey key, std::string_view value) {
    const std::optional<double> limit = ParseNumber(value);
    if (!limit)
      return Refuse(std::string(kKeyNames[key]) + " " + Quoted(value) + " is not a number");
    ChannelLimits& limits = limits_.channels[channel_];
    auto& texts = limit_texts_[channel_];
    for (int other = 0; other < kNumberKeyCount; ++other) {
      const std::optional<double>& other_limit = limits.*kNumberFields[other];
      if (other == key || !other_limit) continue;
      const bool other_below = other < key;
      const double low = other_below ? *other_limit : *limit;
      const double high = other_below ? *limit : *other_limit;
      if (low <= high) continue;
      const int low_key = other_below ? other : key;
      const int high_key = other_below ? key : other;
      const std::string low_text = other_below ? texts[other] : std::string(value);
      const std::string high_text = other_below ? std::string(value) : texts[other];
      return Refuse(std::string(kKeyNames[low_key]) + " " + low_text + " is above " +
                    std::string(kKeyNames[high_key]) + " " + high_text);
    }
    limits.*kNumberFields[key] = *limit;
    texts[key] = value;
    return true;
  }

  bool TakeWords(FileKey key, std::string_view value) {
    ChannelLimits& limits = limits_.channels[channel_];
    const bool red = key == kRedKey;
    std::vector<std::string>& listed = red ? limits.red_words : limits.yellow_words;
    const std::vector<std::string>& other = red ? limits.yellow_words : limits.red_words;
    const std::vector<std::string> shown = WordsShown(channel_);
    for (std::string_view rest = value; true;) {
      const std::size_t comma = rest.find(',');
      const std::string word(Trim(rest.substr(0, comma)));
      if (word.empty()) {
        return Refuse(std::string(kKeyNames[key]) + " " + Quoted(value) + " lists an empty word");
      }
      if (std::ranges::find(shown, word) == shown.end()) {
        return Refuse(std::string(kKeyNames[key]) + " " + Quoted(word) + " is not a word " +
                      std::string(kChannels[channel_].name) + " shows (" + Joined(shown) + ")");
      }
      if (std::ranges::find(other, word) != other.end()) {
        return Refuse(word + " is both red and yellow");
      }
      listed.push_back(word);
      if (comma == std::string_view::npos) return true;
      rest.remove_prefix(comma + 1);
    }
  }

  std::string_view rest_;  // the text not yet handed to inih
  std::string_view path_;
  int line_number_ = 0;  // of the line last handed to inih
  int channel_ = -1;     // of the section being read
  std::optional<Fault> fault_;
  std::array<int, kChannelCount> heading_lines_{};  // 0: no heading yet
  std::array<std::array<int, kFileKeyCount>, kChannelCount> key_lines_{};
  std::array<std::array<std::string, kNumberKeyCount>, kChannelCount> limit_texts_;  // as written
  HealthLimits limits_;
};

}  // namespace

std::string DefaultLimitsPath(const char* xdg_config_home, const char* home) {
  return UserFilePath(UserFolder::kConfig, "limits.ini", xdg_config_home, home);
}

std::string DefaultLimitsPath() { return UserFilePath(UserFolder::kConfig, "limits.ini"); }

LimitsRead ParseLimits(std::string_view text, std::string_view path) {
  return LimitsParser(text, path).Parse();
}

LimitsRead ReadLimitsFile(const std::string& path, MissingLimitsFile missing) {
  SmallFile file = ReadSmallFile(path, kMaxLimitsFileBytes);
  if (file.text) return ParseLimits(*file.text, path);
  if (file.unread_reason.empty()) {
    if (missing == MissingLimitsFile::kNoLimits) return {};
    file.unread_reason = std::strerror(ENOENT);
  }
  return {.limits = {}, .error = FileError{path, "read", std::move(file.unread_reason)}.Message()};
}

}  // namespace zarvo
