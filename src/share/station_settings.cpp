/*
 * Reads, writes and checks station.ini, the file of station settings. One table of keys maps each
 * section and key to a field of StationSettings, typed as text, optional number or yes/no flag.
 * The parser fills fields through that table, the writer walks it in order to lay out the file,
 * and SharingProblems walks it to check that every text value would read back unchanged. Parsing
 * refuses a repeated heading or key, and a key before any heading. It keeps the lines of unknown
 * sections and keys, so that WriteStationSettings can parse the existing file again and carry
 * those lines into what it writes. The position comes from latitude and longitude, or else from a
 * Maidenhead locator.
 */
#include "share/station_settings.h"

#include <ini.h>  // INI_MAX_LINE

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <variant>

#include "config/ini_lines.h"
#include "decoder/ascii_case.h"
#include "decoder/output_file.h"
#include "decoder/small_file.h"
#include "decoder/user_files.h"
#include "share/hidden_password.h"

namespace zarvo {
namespace {

// Far above any real station.ini.
constexpr std::size_t kMaxStationIniBytes = std::size_t{64} << 10;

// StationIniText starts sections in this order. A section's index here identifies it in the
// parser's heading_lines_ and in KeptLines::in_section.
constexpr std::array<std::string_view, 6> kSections = {"station", "sids",   "influx",
                                                       "orbit",   "listen", "alerts"};

// A key of station.ini and the field it sets; the table gives the order the
// file is written in, too.
using Field = std::variant<std::string*, std::optional<double>*, bool*>;
struct Key {
  std::string_view section;
  std::string_view name;
  // Returns a typed pointer into the settings passed in, so the same entry serves reading, writing
  // and checking.
  Field (*field)(StationSettings& settings);
};
// The keys of one section must stay next to each other. StationIniText starts a section whenever
// the section changes, so a key moved away from its group would make its heading, and its kept
// lines, be written twice.
constexpr std::array<Key, 25> kKeys = {{
    {"station", "callsign", [](StationSettings& s) -> Field { return &s.callsign; }},
    {"station", "latitude", [](StationSettings& s) -> Field { return &s.latitude; }},
    {"station", "longitude", [](StationSettings& s) -> Field { return &s.longitude; }},
    {"station", "locator", [](StationSettings& s) -> Field { return &s.locator; }},
    {"station", "altitude", [](StationSettings& s) -> Field { return &s.altitude; }},
    {"sids", "enabled", [](StationSettings& s) -> Field { return &s.sids.enabled; }},
    {"sids", "url", [](StationSettings& s) -> Field { return &s.sids.url; }},
    {"sids", "norad_id", [](StationSettings& s) -> Field { return &s.sids.norad_id; }},
    {"influx", "enabled", [](StationSettings& s) -> Field { return &s.influx.enabled; }},
    {"influx", "url", [](StationSettings& s) -> Field { return &s.influx.url; }},
    {"influx", "database", [](StationSettings& s) -> Field { return &s.influx.database; }},
    {"influx", "user", [](StationSettings& s) -> Field { return &s.influx.user; }},
    {"influx", "password", [](StationSettings& s) -> Field { return &s.influx.password; }},
    {"orbit", "norad_id", [](StationSettings& s) -> Field { return &s.orbit.norad_id; }},
    {"orbit", "elements_url", [](StationSettings& s) -> Field { return &s.orbit.elements_url; }},
    {"listen", "tnc", [](StationSettings& s) -> Field { return &s.listen.tnc; }},
    {"listen", "serial", [](StationSettings& s) -> Field { return &s.listen.serial; }},
    {"listen", "record_dir", [](StationSettings& s) -> Field { return &s.listen.record_dir; }},
    {"alerts", "events", [](StationSettings& s) -> Field { return &s.alerts.events; }},
    {"alerts", "desktop", [](StationSettings& s) -> Field { return &s.alerts.desktop; }},
    {"alerts", "command", [](StationSettings& s) -> Field { return &s.alerts.command; }},
    {"alerts", "webhook", [](StationSettings& s) -> Field { return &s.alerts.webhook; }},
    {"alerts", "aos_lead_minutes",
     [](StationSettings& s) -> Field { return &s.alerts.aos_lead_minutes; }},
    {"alerts", "min_elevation",
     [](StationSettings& s) -> Field { return &s.alerts.min_elevation; }},
    {"alerts", "silence_minutes",
     [](StationSettings& s) -> Field { return &s.alerts.silence_minutes; }},
}};

// Keys most stations leave out, written only when given; a section of them
// alone is left out too. [listen] and [alerts] are written whole once
// anything in them differs from the defaults, and left out before.
bool LeftOut(const Key& key, std::string_view value, const StationSettings& settings) {
  // For [listen] and [alerts] the value is not looked at: all their keys are written or dropped
  // together, depending on whether the whole struct equals its defaults. A changed events text
  // therefore also writes "desktop = yes" and empty keys such as "command =".
  if (key.section == "listen") return settings.listen == StationSettings::Listen{};
  if (key.section == "alerts") return settings.alerts == StationSettings::Alerts{};
  // Only locator, altitude and the [orbit] keys are dropped when empty. Any other empty value,
  // such as the callsign or an unset latitude, is still written as "key =".
  const bool only_when_given =
      key.name == "locator" || key.name == "altitude" || key.section == "orbit";
  return only_when_given && value.empty();
}

// The comparison ignores case, so "Yes" and "ON" count. Any other text gives nullopt, which Take
// turns into a refusal of the line.
std::optional<bool> ParseFlag(std::string_view text) {
  for (std::string_view yes : {"yes", "true", "1", "on"}) {
    if (EqualsIgnoringAsciiCase(text, yes)) return true;
  }
  for (std::string_view no : {"no", "false", "0", "off"}) {
    if (EqualsIgnoringAsciiCase(text, no)) return false;
  }
  return std::nullopt;
}

// The shortest text that reads back as `value`: "91", "-0.5".
std::string NumberText(double value) {
  std::array<char, 32> text{};
  // to_chars with no format gives the shortest text that reads back as the same double. The string
  // runs from the buffer's start to the returned end pointer, so no terminator is needed.
  return {text.data(), std::to_chars(text.begin(), text.end(), value).ptr};
}

// Degrees as station.ini keeps them: five decimals, about a metre. A value
// far out of range (refused before sharing, but kept as given) is written
// the shortest way, which always fits.
std::string DegreesText(double value) {
  // Fixed notation of a huge value such as 1e300 would need hundreds of digits and would not fit
  // the buffer. Non-finite values have no fixed form. Within the bound, 48.1234567 becomes
  // "48.12346".
  if (!std::isfinite(value) || std::fabs(value) >= 1e6) return NumberText(value);
  std::array<char, 32> text{};
  return {text.data(),
          std::to_chars(text.begin(), text.end(), value, std::chars_format::fixed, 5).ptr};
}

// What a newer program wrote that this one does not know: kept as the file
// has it when the settings are written, so that its file still works.
struct KeptLines {
  // Each line is kept as the file had it, with a line feed. They are written after the known keys
  // of their section.
  std::array<std::string, kSections.size()> in_section;  // keys of each known section
  // Each unknown section's heading, preceded by a blank line, then its lines. All of it is
  // appended at the end of the written file.
  std::string sections;                                  // whole sections
};

// IniParser calls TakeHeading and TakeKey for each heading and key line in file order. A callback
// that returns the result of Refuse reports a line the program does not take.
class StationParser : public IniParser {
 public:
  StationParser(std::string_view text, std::string_view path) : IniParser(text), path_(path) {}

  StationSettingsRead Parse() {
    StationSettingsRead read;
    // When there is an error, neither the settings nor the notes are handed back, so the caller
    // gets the defaults rather than a half-read file.
    read.error = ParseAll(path_, "expected a [section] heading, key = value or a comment");
    if (!read.error) {
      read.settings = settings_;
      read.notes = std::move(notes_);
    }
    return read;
  }

  // Meaningful only after Parse. WriteStationSettings uses it only when Parse gave no error.
  const KeptLines& Kept() const { return kept_; }

 private:
  void Ignore(const std::string& what) {
    notes_.push_back(std::string(path_) + " line " + std::to_string(Lines().Line()) + ": " + what +
                     " is not known to this version: ignored, and kept when the settings are "
                     "written");
  }

  bool TakeHeading(std::string_view name) override {
    const auto known = std::ranges::find(kSections, name);
    // Set for unknown names too, so that TakeKey knows a heading has been seen.
    section_ = name;
    if (known == kSections.end()) {
      // Told once for the whole section: its keys follow it unread.
      Ignore("[" + std::string(name) + "]");
      // The blank line keeps the kept section apart from whatever precedes it when it is appended
      // at the end.
      kept_.sections.append("\n").append(Lines().LineText()).append("\n");
      // Reset, so that the keys that follow are kept as they are instead of being looked up in the
      // previous known section.
      known_section_.reset();
      return true;
    }
    const auto section = static_cast<std::size_t>(known - kSections.begin());
    // A known section may appear once. Zero means not seen yet, and the first line number is kept
    // for the message.
    if (heading_lines_[section] != 0) {
      return Refuse("[" + std::string(name) + "] is given a second time (first on line " +
                    std::to_string(heading_lines_[section]) + ")");
    }
    heading_lines_[section] = Lines().Line();
    known_section_ = section;
    return true;
  }

  bool TakeKey(std::string_view name, std::string_view value) override {
    if (section_.empty()) {
      return Refuse(std::string(name) +
                    " comes before any [station], [sids], [influx], [orbit], [listen] or [alerts] "
                    "heading");
    }
    // The keys of an unknown section are kept with no note of their own; the note on the heading
    // covers them.
    if (!known_section_) {
      kept_.sections.append(Lines().LineText()).append("\n");
      return true;
    }
    // Matched on both section and name, since norad_id exists in [sids] and in [orbit].
    const auto key = std::ranges::find_if(
        kKeys, [&](const Key& k) { return k.section == section_ && k.name == name; });
    if (key == kKeys.end()) {
      Ignore(Quoted(name) + " in [" + std::string(section_) + "]");
      kept_.in_section[*known_section_].append(Lines().LineText()).append("\n");
      return true;
    }
    // Indexed like kKeys, so a repeat is caught per section and key. [sids] norad_id and [orbit]
    // norad_id are counted apart.
    int& first_line = key_lines_[static_cast<std::size_t>(key - kKeys.begin())];
    if (first_line != 0) {
      return Refuse(std::string(name) + " is given a second time in [" + std::string(section_) +
                    "] (first on line " + std::to_string(first_line) + ")");
    }
    first_line = Lines().Line();
    // The pointer is taken from settings_, and its type picks the Take overload below.
    return std::visit([&](auto* field) { return Take(name, value, *field); },
                      key->field(settings_));
  }

  // Taken as given, empty included, so "url =" in [influx] clears the default address.
  bool Take(std::string_view, std::string_view value, std::string& field) {
    field = value;
    return true;
  }
  bool Take(std::string_view name, std::string_view value, std::optional<double>& field) {
    // An empty number leaves the field unset, since the key cannot have been read before.
    if (value.empty()) return true;
    field = ParseIniNumber(value);
    // A nullopt from ParseIniNumber both leaves the field unset and fails the line.
    return field || Refuse(std::string(name) + " " + Quoted(value) + " is not a number");
  }
  bool Take(std::string_view name, std::string_view value, bool& field) {
    // An empty flag keeps the default, so "desktop =" leaves desktop on.
    if (value.empty()) return true;
    const std::optional<bool> flag = ParseFlag(value);
    // On text that is not a flag the field is set to false, but Parse drops settings_ when there
    // is an error.
    field = flag.value_or(false);
    return flag || Refuse(std::string(name) + " " + Quoted(value) + " is not yes or no");
  }

  std::string_view path_;
  std::string section_;                                // of the heading last read
  std::optional<std::size_t> known_section_;           // its place in kSections
  // Line of each known section's heading, indexed as in kSections.
  std::array<int, kSections.size()> heading_lines_{};  // 0: no heading yet
  // Line where each key of kKeys was first read, by the same index; 0 while unseen.
  std::array<int, kKeys.size()> key_lines_{};
  StationSettings settings_;
  std::vector<std::string> notes_;
  KeptLines kept_;
};

}  // namespace

namespace {

// A copy, as the key table reaches the fields through a non-const reference.
std::string StationIniText(StationSettings settings, const KeptLines& kept) {
  std::string text;
  std::string_view section;
  // Marks the sections whose heading the key loop produced, so that the later loop adds headings
  // only for sections that still hold kept lines.
  std::array<bool, kSections.size()> written{};
  const auto start_section = [&](std::string_view name) {
    // Every section after the first is preceded by a blank line.
    text += (text.empty() ? "[" : "\n[") + std::string(name) + "]\n";
  };
  const auto end_section = [&] {
    // Nothing needs closing before the first section starts.
    if (section.empty()) return;
    const auto known =
        static_cast<std::size_t>(std::ranges::find(kSections, section) - kSections.begin());
    // The unknown keys of this section go after its known ones and before the next heading.
    text += kept.in_section[known];
    written[known] = true;
  };
  for (const Key& key : kKeys) {
    // Flags become "yes" or "no", and an unset number becomes an empty value. The section test
    // covers all of [station], so altitude uses DegreesText as well: 123.4 is written "123.40000".
    const std::string value = std::visit(
        [&key](const auto* field) {
          using Type = std::remove_cvref_t<decltype(*field)>;
          if constexpr (std::is_same_v<Type, bool>) {
            return std::string(*field ? "yes" : "no");
          } else if constexpr (std::is_same_v<Type, std::optional<double>>) {
            if (!*field) return std::string();
            return key.section == "station" ? DegreesText(**field) : NumberText(**field);
          } else {
            return *field;
          }
        },
        key.field(settings));
    if (LeftOut(key, value, settings)) continue;
    if (key.section != section) {
      end_section();
      start_section(key.section);
      section = key.section;
    }
    // A ";" after a blank opens a comment: a value that begins with one
    // follows the "=" at once.
    const std::string_view equals = value.empty() ? " =" : value.front() == ';' ? " =" : " = ";
    text += std::string(key.name) + std::string(equals) + value + "\n";
  }
  end_section();
  // A section whose keys were all left out still keeps what this version
  // does not know in it.
  for (std::size_t i = 0; i < kSections.size(); ++i) {
    // A section the loop wrote already has its kept lines. An empty one needs no heading.
    if (written[i] || kept.in_section[i].empty()) continue;
    start_section(kSections[i]);
    text += kept.in_section[i];
  }
  // Unknown sections come last, each already starting with a blank line.
  return text + kept.sections;
}

}  // namespace

std::string StationIniText(StationSettings settings) {
  // With nothing kept, only the keys of the table are written.
  return StationIniText(std::move(settings), {});
}

namespace {

bool IsCallsignCharacter(char c) {
  // ASCII letters, digits, "-" and "/" only.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/';
}

std::optional<std::string> RangeProblem(std::string_view name, std::optional<double> degrees,
                                        double limit) {
  // An unset value is not a problem here; whether a position exists is checked through PositionOf.
  // NaN fails both comparisons and so is reported.
  if (!degrees || (*degrees >= -limit && *degrees <= limit)) return std::nullopt;
  return std::string(name) + " " + NumberText(*degrees) + " is not between " + NumberText(-limit) +
         " and " + NumberText(limit);
}

// Whether `url` is an http:// or https:// address with a host, and holds no
// user or password.
std::optional<std::string> UrlProblem(std::string_view destination, std::string_view url,
                                      std::string_view where_credentials_go) {
  const std::string what = "the " + std::string(destination) + " url";
  if (url.empty()) return what + " is not set";
  const std::string not_an_address =
      what + " " + Quoted(url) + " is not an http:// or https:// address";
  std::string_view rest = url;
  if (EqualsIgnoringAsciiCase(rest.substr(0, 7), "http://")) {
    rest.remove_prefix(7);
  } else if (EqualsIgnoringAsciiCase(rest.substr(0, 8), "https://")) {
    rest.remove_prefix(8);
  } else {
    return not_an_address;
  }
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Checked before the address is quoted, which would show the password.
  if (authority.find('@') != std::string_view::npos) {
    return what + " holds a user and password: " + std::string(where_credentials_go);
  }
  // A space or control character anywhere in the url is refused.
  const bool blank = std::ranges::any_of(url, [](char c) { return c <= ' ' || c == '\x7F'; });
  if (blank || authority.empty() || authority.starts_with(':')) return not_an_address;
  return std::nullopt;
}

}  // namespace

std::string DefaultStationSettingsPath() {
  return UserFilePath(UserFolder::kConfig, "station.ini");
}

StationSettingsRead ParseStationSettings(std::string_view text, std::string_view path) {
  return StationParser(text, path).Parse();
}

StationSettingsRead ReadStationSettings(const std::string& path, MissingStationSettings missing) {
  // Reading stops at kMaxStationIniBytes. No text with an empty unread_reason is taken to mean
  // that the file does not exist.
  SmallFile file = ReadSmallFile(path, kMaxStationIniBytes);
  if (file.text) return ParseStationSettings(*file.text, path);
  if (file.unread_reason.empty()) {
    // A missing default file yields the default settings, with no error and no notes.
    if (missing == MissingStationSettings::kDefaults) return {};
    return {.settings = {}, .error = path + " does not exist"};
  }
  return {.settings = {},
          .error = FileError{path, "read", std::move(file.unread_reason)}.Message()};
}

std::optional<FileError> WriteStationSettings(const std::string& path,
                                              const StationSettings& settings) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  // The error_code overload reports failure instead of throwing. Folders that already exist are
  // not an error.
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return FileError{path, "written", error.message()};
  // What this version does not know of the file there now stays in it.
  KeptLines kept;
  // The current file is parsed again only to collect its kept lines. If it is missing, unreadable
  // or refused, nothing is kept.
  const SmallFile file = ReadSmallFile(path, kMaxStationIniBytes);
  if (file.text) {
    StationParser parser(*file.text, path);
    if (!parser.Parse().error) kept = parser.Kept();
  }
  return WritePrivateFile(path, StationIniText(settings, kept));
}

std::optional<StationPosition> PositionOf(const StationSettings& settings) {
  // Both are needed. With only one of them, the locator decides.
  if (settings.latitude && settings.longitude) {
    return StationPosition{*settings.latitude, *settings.longitude};
  }
  return LocatorPosition(settings.locator);
}

std::optional<StationPosition> LocatorPosition(std::string_view locator) {
  // Each pair of characters narrows the square: fields of 20° of longitude
  // by 10° of latitude (A-R), squares of 2° by 1° (0-9), subsquares of 5' by
  // 2.5' (A-X), extended squares of 30" by 15" (0-9).
  struct Pair {
    char first;
    int count;
    double longitude_size;
    double latitude_size;
  };
  // count bounds each character: A-R is 18 letters, 0-9 is 10 digits and A-X is 24 letters.
  static constexpr std::array<Pair, 4> kPairs = {{
      {'a', 18, 20, 10},
      {'0', 10, 2, 1},
      {'a', 24, 2.0 / 24, 1.0 / 24},
      {'0', 10, 2.0 / 240, 1.0 / 240},
  }};
  const std::size_t pairs = locator.size() / 2;
  // Only 2, 4, 6 or 8 characters are taken.
  if (locator.size() % 2 != 0 || pairs == 0 || pairs > kPairs.size()) return std::nullopt;
  // Starts from the south-west corner of the whole grid.
  StationPosition corner{-90, -180};
  for (std::size_t n = 0; n < pairs; ++n) {
    const Pair& pair = kPairs[n];
    // LowerAscii makes case irrelevant, as each first is lower case or a digit.
    const int east = LowerAscii(locator[2 * n]) - pair.first;
    const int north = LowerAscii(locator[2 * n + 1]) - pair.first;
    if (east < 0 || east >= pair.count || north < 0 || north >= pair.count) return std::nullopt;
    corner.longitude += east * pair.longitude_size;
    corner.latitude += north * pair.latitude_size;
  }
  const Pair& last = kPairs[pairs - 1];
  // The centre of the last square. For "JN49": J adds 180 and N adds 130, giving longitude 0 and
  // latitude 40. Then 4 adds 8 and 9 adds 9, giving 8 and 49. The centre is latitude 49.5,
  // longitude 9.
  return StationPosition{corner.latitude + last.latitude_size / 2,
                         corner.longitude + last.longitude_size / 2};
}

namespace {

// The problems, the password starred out wherever it shows.
std::vector<std::string> Starred(std::vector<std::string> problems,
                                 const StationSettings& settings) {
  for (std::string& problem : problems) {
    problem = WithoutPassword(std::move(problem), settings.influx.password);
  }
  return problems;
}

// Why a text of the settings would not read back from station.ini as it
// is: the reader trims blanks, ends a line at a line break, takes a ";"
// after a blank for a comment, and reads lines of a bounded length.
std::optional<std::string> KeepingProblem(std::string_view name, std::string_view key,
                                          std::string_view value) {
  // An empty value always reads back as empty.
  if (value.empty()) return std::nullopt;
  // The reader's line holds "key = value", its line feed and a NUL.
  constexpr std::size_t kLongestLine = INI_MAX_LINE - 2;
  // The 3 counts " = ". The limit on the value shrinks by the key's length plus 3.
  if (key.size() + 3 + value.size() > kLongestLine) {
    return "the " + std::string(name) + " cannot be kept in station.ini: it is longer than " +
           std::to_string(kLongestLine - key.size() - 3) + " characters";
  }
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return "the " + std::string(name) + " cannot be kept in station.ini: it holds a line break";
  }
  // The reader trims blanks, so they would be lost.
  if (blank(value.front()) || blank(value.back())) {
    return "the " + std::string(name) +
           " cannot be kept in station.ini: it begins or ends with a blank";
  }
  // Every ";" is checked. One at the start is allowed, as the writer puts it right after "=".
  for (std::size_t at = value.find(';'); at != std::string_view::npos;
       at = value.find(';', at + 1)) {
    if (at > 0 && blank(value[at - 1])) {
      return "the " + std::string(name) +
             " cannot be kept in station.ini: a \";\" after a blank would read as a comment";
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SharingProblems(const StationSettings& settings) {
  std::vector<std::string> problems;
  const auto add = [&problems](std::optional<std::string> problem) {
    if (problem) problems.push_back(std::move(*problem));
  };
  StationSettings fields = settings;  // the key table reaches them through a non-const reference
  // The text checks run whether or not a destination is enabled, since a value the file cannot
  // hold would change on the next read.
  for (const Key& key : kKeys) {
    const Field field = key.field(fields);
    if (const auto* text = std::get_if<std::string*>(&field)) {
      add(KeepingProblem(std::string(key.section) + " " + std::string(key.name), key.name, **text));
    }
  }
  // With no destination enabled, only those text problems count.
  if (!settings.sids.enabled && !settings.influx.enabled)
    return Starred(std::move(problems), settings);
  if (settings.callsign.empty()) {
    add("the callsign is not set");
  } else if (!std::ranges::all_of(settings.callsign, IsCallsignCharacter)) {
    add("the callsign " + Quoted(settings.callsign) +
        " may hold only letters, digits, \"-\" and \"/\"");
  }
  add(RangeProblem("latitude", settings.latitude, 90));
  add(RangeProblem("longitude", settings.longitude, 180));
  // A bad locator is reported in place of a missing position. With a valid locator PositionOf
  // cannot fail, so only an empty locator without both coordinates reaches the second message.
  if (!settings.locator.empty() && !LocatorPosition(settings.locator)) {
    add("the locator " + Quoted(settings.locator) +
        " is not a Maidenhead locator of 2, 4, 6 or 8 characters such as JN49fr");
  } else if (!PositionOf(settings)) {
    add("the position is not set: give the latitude and longitude, or a locator");
  }
  if (settings.sids.enabled) {
    add(UrlProblem("SiDS", settings.sids.url, "SiDS takes none"));
    const std::string& norad_id = settings.sids.norad_id;
    if (norad_id.empty()) {
      add("the SiDS NORAD ID is not set");
    } else if (!std::ranges::all_of(norad_id, [](char c) { return c >= '0' && c <= '9'; })) {
      add("the SiDS NORAD ID " + Quoted(norad_id) + " is not a number");
    }
  }
  if (settings.influx.enabled) {
    add(UrlProblem("InfluxDB", settings.influx.url,
                   "put the user and password in their own fields"));
    if (settings.influx.database.empty()) add("the InfluxDB database is not set");
  }
  return Starred(std::move(problems), settings);
}

}  // namespace zarvo
