#include "orbit/tle.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <unordered_set>

#include "decoder/file_error.h"
#include "decoder/small_file.h"
#include "orbit/wgs72.h"

namespace zarvo {
namespace {

constexpr std::size_t kLineLength = 69;
// A whole catalogue of three-line sets is some 5 MB.
constexpr std::size_t kMaxElementFileBytes = std::size_t{64} << 20;

// Twenty-four characters hold any long long with its sign, so to_chars cannot run out of room.
std::string NumberText(long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// Removes only spaces at the front, but trailing spaces, tabs and carriage returns.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Allows a leading '+', which from_chars rejects, and needs the whole trimmed field to be read: "
// .00012" gives 0.00012, while "1.2x", infinities and NaN give nullopt.
std::optional<double> ReadDouble(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Only digits, with no sign or blank; an empty field is no number. Callers pass at most seven
// columns, so the int cannot overflow.
std::optional<int> ReadDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Five columns: digits, blank-padded, or Alpha-5 (a letter for 10..33, I and O
// left out as they look like digits, then four digits).
std::optional<int> ReadCatalogueNumber(std::string_view columns) {
  const char first = columns.front();
  if (first >= 'A' && first <= 'Z') {
    if (first == 'I' || first == 'O') return std::nullopt;
    // 'A' gives 10, 'H' 17, 'J' 18 after skipping I, 'P' 23 after skipping both, 'Z' 33; "A0001"
    // reads 100001.
    int lead = 10 + (first - 'A');
    if (first > 'I') --lead;
    if (first > 'O') --lead;
    const std::optional<int> rest = ReadDigits(columns.substr(1));
    if (!rest) return std::nullopt;
    return lead * 10000 + *rest;
  }
  return ReadDigits(Trim(columns));
}

// "±MMMMM±E": a mantissa with its decimal point assumed in front, then a power of ten.
std::optional<double> ReadExponentField(std::string_view columns) {
  // An all-blank field reads as zero. Otherwise column 1 is the sign, 2–6 the mantissa, 7 the
  // exponent sign and 8 its digit: " 12345-4" is 0.12345 × 10^-4 = 1.2345e-5.
  if (Trim(columns).empty()) return 0.0;
  const char sign = columns[0];
  if (sign != ' ' && sign != '-' && sign != '+') return std::nullopt;
  const std::optional<int> mantissa = ReadDigits(Trim(columns.substr(1, 5)));
  const char exponent_sign = columns[6];
  const std::optional<int> exponent = ReadDigits(columns.substr(7, 1));
  if (!mantissa || !exponent || (exponent_sign != '-' && exponent_sign != '+')) {
    return std::nullopt;
  }
  const double value =
      *mantissa * 1e-5 * std::pow(10.0, exponent_sign == '-' ? -*exponent : *exponent);
  return sign == '-' ? -value : value;
}

// Sums the digits of columns 1–68, counting each minus sign as 1 and ignoring everything else,
// modulo 10.
int Checksum(std::string_view line) {
  int sum = 0;
  for (const char c : line.substr(0, kLineLength - 1)) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') ++sum;
  }
  return sum % 10;
}

// Columns first..last, 1-based and inclusive, as element set formats count them.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  // After CheckShape a line has at least 69 characters, so every column range read here lies
  // inside it.
  return line.substr(first - 1, last - first + 1);
}

struct LineFault {
  std::string reason;
};

// The prefix and minimum-length checks come first so that lenient mode still guarantees the 69
// columns the field reads need; strict mode adds the exact length and the column-69 checksum.
std::optional<LineFault> CheckShape(std::string_view line, char number, TleChecks checks) {
  const std::string expected = std::string(1, number) + " ";
  if (line.substr(0, 2) != expected) {
    return LineFault{"line " + std::string(1, number) + " of an element set must begin \"" +
                     expected + "\""};
  }
  if (line.size() < kLineLength) {
    return LineFault{"the line has " + NumberText(static_cast<long long>(line.size())) +
                     " characters; an element line has 69"};
  }
  if (checks == TleChecks::kLenient) return std::nullopt;
  if (line.size() > kLineLength) {
    return LineFault{"the line has " + NumberText(static_cast<long long>(line.size())) +
                     " characters; an element line has 69"};
  }
  const char given = line[kLineLength - 1];
  // A line whose first 68 columns sum to 123 must end in '3'.
  const int computed = Checksum(line);
  if (given < '0' || given > '9') return LineFault{"the checksum in column 69 is not a digit"};
  if (given - '0' != computed) {
    return LineFault{"the checksum is " + NumberText(computed) + ", the line says " +
                     std::string(1, given)};
  }
  return std::nullopt;
}

std::string CatalogueSubject(std::string_view line1) {
  return "catalogue number " + std::string(Trim(Columns(line1, 3, 7)));
}

std::string WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return std::string(line);
}

}  // namespace

double ElementSet::PeriodMinutes() const {
  return kTwoPi / wgs72::BrouwerMeanMotion(mean_motion, eccentricity, inclination);
}

ElementSetRead ReadElementLines(std::string_view line1_text, std::string_view line2_text,
                                TleChecks checks) {
  // Trailing blanks and carriage returns are cut before the length check, so a 69-column line
  // padded with spaces still passes strict mode.
  const std::string line1 = WithoutTrailingBlanks(line1_text);
  const std::string line2 = WithoutTrailingBlanks(line2_text);
  const auto fault = [](int line, std::string reason) {
    return ElementSetRead{std::nullopt, std::move(reason), line};
  };
  if (const auto bad = CheckShape(line1, '1', checks)) return fault(1, bad->reason);
  if (const auto bad = CheckShape(line2, '2', checks)) return fault(2, bad->reason);

  ElementSet set;
  const std::optional<int> catalogue = ReadCatalogueNumber(Columns(line1, 3, 7));
  if (!catalogue) return fault(1, "the catalogue number is not a number");
  const std::optional<int> catalogue2 = ReadCatalogueNumber(Columns(line2, 3, 7));
  if (catalogue2 != catalogue) {
    return fault(2, "the catalogue number differs from line 1's (" +
                        std::string(Trim(Columns(line2, 3, 7))) + " and " +
                        std::string(Trim(Columns(line1, 3, 7))) + ")");
  }
  set.catalogue_number = *catalogue;

  const std::optional<int> year = ReadDigits(Columns(line1, 19, 20));
  const std::optional<double> day = ReadDouble(Columns(line1, 21, 32));
  // The day of the year is 1-based with a fraction: 1.5 is noon on 1 January.
  if (!year || !day || *day < 1 || *day >= 367) return fault(1, "the epoch is not a date");
  // Two-digit years: the first satellite flew in 1957.
  const int full_year = *year >= 57 ? 1900 + *year : 2000 + *year;
  const std::chrono::sys_days new_year{std::chrono::year{full_year} / 1 / 1};
  // Day 1 is the new year itself, hence the -1; the fraction is rounded to whole microseconds.
  set.epoch = UtcInstant{new_year} + std::chrono::microseconds{std::llround((*day - 1) * 86400e6)};

  const std::optional<double> mean_motion_dot = ReadDouble(Columns(line1, 34, 43));
  if (!mean_motion_dot) return fault(1, "the first derivative of the mean motion is not a number");
  set.mean_motion_dot = *mean_motion_dot;
  // The second derivative must read as a number for the set to be taken.
  if (!ReadExponentField(Columns(line1, 45, 52))) {
    return fault(1, "the second derivative of the mean motion is not a number");
  }
  const std::optional<double> bstar = ReadExponentField(Columns(line1, 54, 61));
  if (!bstar) return fault(1, "the drag term (B*) is not a number");
  set.bstar = *bstar;

  struct Angle {
    std::size_t first, last;
    double* into;
    const char* what;
  };
  // Each entry names its columns and the field it fills, so one loop reads, range-checks and
  // converts all four angles from degrees to radians.
  const Angle angles[] = {
      {9, 16, &set.inclination, "the inclination"},
      {18, 25, &set.right_ascension, "the right ascension of the node"},
      {35, 42, &set.argument_of_perigee, "the argument of perigee"},
      {44, 51, &set.mean_anomaly, "the mean anomaly"},
  };
  for (const Angle& angle : angles) {
    const std::optional<double> degrees = ReadDouble(Columns(line2, angle.first, angle.last));
    if (!degrees || *degrees < -360 || *degrees > 360) {
      return fault(2, std::string(angle.what) + " is not an angle");
    }
    *angle.into = *degrees * kRadians;
  }
  // Seven digits with the decimal point assumed in front.
  const std::string_view eccentricity_digits = Columns(line2, 27, 33);
  const std::optional<int> eccentricity = ReadDigits(eccentricity_digits);
  if (!eccentricity) return fault(2, "the eccentricity is not seven digits");
  // "0006703" reads 6703 × 1e-7 = 0.0006703.
  set.eccentricity = *eccentricity * 1e-7;
  const std::optional<double> revolutions_per_day = ReadDouble(Columns(line2, 53, 63));
  if (!revolutions_per_day || *revolutions_per_day <= 0) {
    return fault(2, "the mean motion is not a positive number");
  }
  // Revolutions per day to radians per minute: 15 a day gives 15 × 2π / 1440 ≈ 0.0654.
  set.mean_motion = *revolutions_per_day * kTwoPi / 1440;

  // Comes after every field is read, because the period needs the mean motion, eccentricity and
  // inclination; lenient mode takes such sets, and Sgp4 then reports kDeepSpace.
  if (checks == TleChecks::kStrict && set.IsDeepSpace()) {
    ElementSetRead refused = fault(1, CatalogueSubject(line1) + " is a deep-space orbit (period " +
                                          NumberText(std::llround(set.PeriodMinutes())) +
                                          " min); only near-earth orbits are computed");
    // Lets ParseElementSets swap the catalogue subject that begins this message for the set's
    // name.
    refused.deep_space = true;
    return refused;
  }
  set.line1 = line1;
  set.line2 = line2;
  return {std::move(set), {}, 0, false};
}

ElementSetsRead ParseElementSets(std::string_view text) {
  struct Line {
    std::string_view text;
    int number;
  };
  std::vector<Line> lines;
  int line_number = 0;
  // Splits on '\n' and drops a trailing '\r'; each kept line keeps its 1-based number in the text,
  // so errors still point to the right line after blank lines are skipped.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Trim(line).empty()) lines.push_back({line, line_number});
  }

  ElementSetsRead read;
  std::unordered_set<std::string> seen;
  // Clears the sets gathered so far and returns a copy of read, so the caller gets either all the
  // sets or none.
  const auto refuse = [&read](int at_line, const std::string& reason) {
    read.sets.clear();
    read.error = "line " + NumberText(at_line) + ": " + reason;
    return read;
  };
  const auto starts = [](std::string_view line, char c) {
    return line.size() >= 2 && line[0] == c && line[1] == ' ';
  };
  for (std::size_t i = 0; i < lines.size();) {
    std::string name;
    int first_line = lines[i].number;
    if (!starts(lines[i].text, '1')) {
      std::string_view name_text = lines[i].text;
      if (starts(name_text, '0')) name_text.remove_prefix(2);
      name = WithoutTrailingBlanks(Trim(name_text));
      ++i;
      if (i == lines.size() || !starts(lines[i].text, '1')) {
        return refuse(i == lines.size() ? first_line : lines[i].number,
                      "line 1 of an element set must follow the name \"" + name + "\"");
      }
    }
    if (i + 1 == lines.size() || !starts(lines[i + 1].text, '2')) {
      return refuse(i + 1 == lines.size() ? lines[i].number : lines[i + 1].number,
                    "line 2 of an element set must follow its line 1");
    }
    // Text read here always takes the strict checks.
    ElementSetRead set = ReadElementLines(lines[i].text, lines[i + 1].text);
    if (!set.set) {
      if (set.deep_space) {
        // Told by the name the user knows, where there is one.
        const std::string subject = CatalogueSubject(lines[i].text);
        const std::string number(Trim(Columns(lines[i].text, 3, 7)));
        if (!name.empty())
          set.error = name + " (" + number + ")" + set.error.substr(subject.size());
        return refuse(first_line, set.error);
      }
      return refuse(lines[i + set.faulty_line - 1].number, set.error);
    }
    set.set->name = std::move(name);
    // Duplicates are judged by the two lines alone, so the same set under another name is dropped
    // and the first name kept.
    if (seen.insert(set.set->line1 + '\n' + set.set->line2).second) {
      read.sets.push_back(std::move(*set.set));
    }
    i += 2;
  }
  return read;
}

ElementSetsRead ReadElementFile(const std::string& path) {
  const SmallFile file = ReadSmallFile(path, kMaxElementFileBytes);
  if (!file.text) {
    // An empty reason is reported as a missing file.
    const std::string reason =
        file.unread_reason.empty() ? "No such file or directory" : file.unread_reason;
    return {{}, FileError{path, "read", reason}.Message()};
  }
  return ParseElementSets(*file.text);
}

std::optional<NearestSet> NearestElementSet(const std::vector<ElementSet>& sets, UtcInstant time) {
  std::optional<NearestSet> nearest;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const double days = MinutesBetween(sets[i].epoch, time) / 1440;
    // The strict < keeps the first of equally near sets, and old uses the absolute distance. With
    // epochs 3 days before and 20 days after the time, the first wins, with days_from_epoch 3 and
    // old false.
    if (!nearest || std::abs(days) < std::abs(nearest->days_from_epoch)) {
      nearest = NearestSet{i, days, std::abs(days) > kOldElementsDays};
    }
  }
  return nearest;
}

}  // namespace zarvo
