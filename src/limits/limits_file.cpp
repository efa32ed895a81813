/*
 * Turns the text of a limits file into HealthLimits through LimitsParser, an IniParser whose
 * TakeHeading and TakeKey hooks receive each section heading and each key line. A heading selects
 * a channel from kChannels by its exact name. The keys that follow are checked against that
 * channel's display (numbers or words), their first lines are recorded so repeats can be refused,
 * and their values are stored in the parser's own limits_. When ParseAll reports an error, Parse
 * returns that error with empty limits. ReadLimitsFile reads the file under kMaxLimitsFileBytes
 * and either parses it, returns no limits for a missing file that need not exist, or returns a
 * read error.
 */
#include "limits/limits_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "config/ini_lines.h"
#include "decoder/display_format.h"
#include "decoder/file_error.h"
#include "decoder/small_file.h"
#include "decoder/user_files.h"

namespace zarvo {
namespace {

// The keys of a section; the four limits in the order their values must keep.
enum FileKey {
  // The four number keys come first, from low to high. TakeLimit relies on this: a lower index
  // must hold a value no higher than a higher index.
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
// Names in FileKey order, so a name's position in this array is its FileKey.
constexpr std::array<std::string_view, kFileKeyCount> kKeyNames = {
    "red_low", "yellow_low", "yellow_high", "red_high", "red", "yellow", "persistence"};
// Pointers to the four number fields, indexed by FileKey, so one loop can reach any of them.
constexpr std::array<std::optional<double> ChannelLimits::*, kNumberKeyCount> kNumberFields = {
    &ChannelLimits::red_low, &ChannelLimits::yellow_low, &ChannelLimits::yellow_high,
    &ChannelLimits::red_high};

// The whole text must be an int: "12x", "" and a value out of int range give nullopt. "-3" parses,
// so callers check the range.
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
  // Visits every byte value and keeps each word the first time it appears, so a word shown by
  // several bytes is listed once.
  for (int byte = 0; byte < 256; ++byte) {
    std::string word = FormatChannelValue(channel, Convert(kChannels[channel].conversion, byte));
    if (std::ranges::find(words, word) == words.end()) words.push_back(std::move(word));
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  // {"on", "off"} becomes "on, off"; no words give "".
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

class LimitsParser : public IniParser {
 public:
  explicit LimitsParser(std::string_view text) : IniParser(text) {}

  LimitsRead Parse(std::string_view path) {
    LimitsRead read;
    read.error = ParseAll(path, "expected a [channel] heading, key = value or a comment");
    // Limits are handed out only when the whole text was taken.
    if (!read.error) read.limits = limits_;
    return read;
  }

 private:
  bool TakeHeading(std::string_view name) override {
    const auto entry =
        std::ranges::find_if(kChannels, [name](const Channel& c) { return c.name == name; });
    if (entry == kChannels.end()) return Refuse("no channel is named " + Quoted(name));
    const int channel = entry->number;
    // heading_lines_ holds 0 until a heading is seen, and otherwise the line of the first heading,
    // which the message quotes.
    if (heading_lines_[channel] != 0) {
      return Refuse("[" + std::string(name) + "] is given a second time (first on line " +
                    std::to_string(heading_lines_[channel]) + ")");
    }
    heading_lines_[channel] = Lines().Line();
    channel_ = channel;
    return true;
  }

  bool TakeKey(std::string_view name, std::string_view value) override {
    // channel_ stays -1 until the first heading.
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
    // The repeat check comes before the value is looked at, so a key given twice is refused even
    // when both values are empty.
    if (first_line != 0) {
      return Refuse(std::string(name) + " is given a second time in [" + channel_name +
                    "] (first on line " + std::to_string(first_line) + ")");
    }
    first_line = Lines().Line();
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
    // An empty value sets nothing, but the key still counts as given.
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

  // Each new limit is compared with every limit already given for the channel. For example,
  // red_low 6.0 given first and yellow_low 5.5 after: the other key (red_low) is below, so low is
  // 6.0 and high is 5.5. Since 6.0 > 5.5, the line is refused with "red_low 6.0 is above
  // yellow_low 5.5". Equal values pass. The messages use the values as spelled in the file.
  bool TakeLimit(FileKey key, std::string_view value) {
    const std::optional<double> limit = ParseIniNumber(value);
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

  // Splits the value on commas and trims each word. Each word must be one the channel shows, and
  // must not already be in the other colour's list; a word repeated in the same list is accepted.
  bool TakeWords(FileKey key, std::string_view value) {
    ChannelLimits& limits = limits_.channels[channel_];
    const bool red = key == kRedKey;
    std::vector<std::string>& listed = red ? limits.red_words : limits.yellow_words;
    const std::vector<std::string>& other = red ? limits.yellow_words : limits.red_words;
    const std::vector<std::string> shown = WordsShown(channel_);
    for (std::string_view rest = value; true;) {
      const std::size_t comma = rest.find(',');
      const std::string word(TrimBlanks(rest.substr(0, comma)));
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
      // The last segment has no comma after it, and it ends the loop.
      if (comma == std::string_view::npos) return true;
      rest.remove_prefix(comma + 1);
    }
  }

  int channel_ = -1;                                // of the section being read
  std::array<int, kChannelCount> heading_lines_{};  // 0: no heading yet
  // The line of each key's first use in each channel, with 0 for a key not yet given.
  std::array<std::array<int, kFileKeyCount>, kChannelCount> key_lines_{};
  // Kept so that ordering messages quote limits as the file writes them.
  std::array<std::array<std::string, kNumberKeyCount>, kChannelCount> limit_texts_;  // as written
  HealthLimits limits_;
};

}  // namespace

std::string DefaultLimitsPath(const char* xdg_config_home, const char* home) {
  return UserFilePath(UserFolder::kConfig, "limits.ini", xdg_config_home, home);
}

std::string DefaultLimitsPath() { return UserFilePath(UserFolder::kConfig, "limits.ini"); }

LimitsRead ParseLimits(std::string_view text, std::string_view path) {
  return LimitsParser(text).Parse(path);
}

LimitsRead ReadLimitsFile(const std::string& path, MissingLimitsFile missing) {
  SmallFile file = ReadSmallFile(path, kMaxLimitsFileBytes);
  if (file.text) return ParseLimits(*file.text, path);
  // With no text and no reason, the file is taken as missing. A default file may be missing and
  // then gives no limits; a named file gets the system's "no such file" reason.
  if (file.unread_reason.empty()) {
    if (missing == MissingLimitsFile::kNoLimits) return {};
    file.unread_reason = std::strerror(ENOENT);
  }
  return {.limits = {}, .error = FileError{path, "read", std::move(file.unread_reason)}.Message()};
}

}  // namespace zarvo
