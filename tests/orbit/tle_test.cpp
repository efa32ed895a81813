#include "orbit/tle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::year;

const std::string kIss1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const std::string kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
const std::string kDelta1 = "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985";
const std::string kDelta2 = "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774";
const std::string kNavstar1 =
    "1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459";
const std::string kNavstar2 =
    "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ElementSets, ReadsTheFieldsOfASet) {
  const ElementSetsRead read = ParseElementSets(Lines({"ISS (ZARYA)", kIss1, kIss2}));
  ASSERT_FALSE(read.error) << *read.error;
  ASSERT_EQ(read.sets.size(), 1u);
  const ElementSet& iss = read.sets[0];
  EXPECT_EQ(iss.name, "ISS (ZARYA)");
  EXPECT_EQ(iss.line1, kIss1);
  EXPECT_EQ(iss.line2, kIss2);
  EXPECT_EQ(iss.catalogue_number, 25544);
  // Day 264 of 2008 is 20 September; 0.51782528 d is 12:25:40.104192.
  EXPECT_EQ(iss.epoch, UtcInstant{sys_days{year{2008} / 9 / 20} + 12h + 25min + 40s} +
                           std::chrono::microseconds{104192});
  EXPECT_DOUBLE_EQ(iss.bstar, -0.11606e-4);
  EXPECT_DOUBLE_EQ(iss.mean_motion_dot, -0.00002182);
  EXPECT_DOUBLE_EQ(iss.inclination * kDegrees, 51.6416);
  EXPECT_DOUBLE_EQ(iss.right_ascension * kDegrees, 247.4627);
  EXPECT_DOUBLE_EQ(iss.eccentricity, 0.0006703);
  EXPECT_DOUBLE_EQ(iss.argument_of_perigee * kDegrees, 130.5360);
  EXPECT_DOUBLE_EQ(iss.mean_anomaly * kDegrees, 325.0288);
  EXPECT_DOUBLE_EQ(iss.mean_motion * 1440 / kTwoPi, 15.72125391);
  EXPECT_NEAR(iss.PeriodMinutes(), 91.6, 0.1);
}

TEST(ElementSets, ReadsOrRefusesWholeTexts) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<int> catalogue_numbers;  // of the sets read, in order
    std::string error;                   // or the whole text refused
  };
  std::string short_line = kIss1.substr(0, 60);
  std::string bad_checksum = kDelta2;
  bad_checksum.back() = '8';
  const Case cases[] = {
      {"two-line set", Lines({kIss1, kIss2}), {25544}, ""},
      {"three-line sets, a name with \"0 \", blank lines and CR LF",
       "0 ISS (ZARYA)\r\n" + kIss1 + "\r\n" + kIss2 + "\r\n\r\nDELTA 1 DEB\r\n" + kDelta1 + "\r\n" +
           kDelta2 + "\r\n",
       {25544, 6251},
       ""},
      {"Alpha-5 catalogue numbers",
       Lines({"1 A5544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2925",
              "2 A5544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563535",
              "1 J0000U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
              "2 J0000  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
              "1 Z9999U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2923",
              "2 Z9999  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563533"}),
       {105544, 180000, 339999},
       ""},
      {"the same set twice, under two names",
       Lines({"ISS", kIss1, kIss2, kDelta1, kDelta2, "ZARYA", kIss1, kIss2}),
       {25544, 6251},
       ""},
      {"bad checksum, after a good set",
       Lines({"ISS", kIss1, kIss2, "", "DELTA 1 DEB", kDelta1, bad_checksum}),
       {},
       "line 7: the checksum is 4, the line says 8"},
      {"short line",
       Lines({"ISS", short_line, kIss2}),
       {},
       "line 2: the line has 60 characters; an element line has 69"},
      {"line 2 missing",
       Lines({kIss1, kDelta1, kDelta2}),
       {},
       "line 2: line 2 of an element set must follow its line 1"},
      {"name without a set",
       Lines({kIss1, kIss2, "ISS"}),
       {},
       "line 3: line 1 of an element set must follow the name \"ISS\""},
      {"lines of two satellites",
       Lines({kIss1, kDelta2}),
       {},
       "line 2: the catalogue number differs from line 1's (06251 and 25544)"},
      {"Alpha-5 with the letter I",
       Lines({"1 I5544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2925",
              "2 I5544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563535"}),
       {},
       "line 1: the catalogue number is not a number"},
      {"deep space",
       Lines({kIss1, kIss2, "NAVSTAR 53", kNavstar1, kNavstar2}),
       {},
       "line 3: NAVSTAR 53 (28129) is a deep-space orbit (period 718 min); only near-earth "
       "orbits are computed"},
      {"deep space without a name",
       Lines({kNavstar1, kNavstar2}),
       {},
       "line 1: catalogue number 28129 is a deep-space orbit (period 718 min); only near-earth "
       "orbits are computed"},
  };
  for (const Case& row : cases) {
    const ElementSetsRead read = ParseElementSets(row.text);
    std::vector<int> numbers;
    for (const ElementSet& set : read.sets) numbers.push_back(set.catalogue_number);
    EXPECT_EQ(numbers, row.catalogue_numbers) << row.name;
    EXPECT_EQ(read.error.value_or(""), row.error) << row.name;
  }
}

TEST(ElementSets, TwoDigitYearsFrom1957) {
  struct Case {
    std::string line1;
    int year;
  };
  const Case cases[] = {
      {"1 25544U 98067A   57264.51782528 -.00002182  00000-0 -11606-4 0  2921", 1957},
      {"1 25544U 98067A   99264.51782528 -.00002182  00000-0 -11606-4 0  2927", 1999},
      {"1 25544U 98067A   00264.51782528 -.00002182  00000-0 -11606-4 0  2929", 2000},
      {"1 25544U 98067A   56264.51782528 -.00002182  00000-0 -11606-4 0  2920", 2056},
  };
  for (const Case& row : cases) {
    const ElementSetRead read = ReadElementLines(row.line1, kIss2);
    ASSERT_TRUE(read.set) << read.error;
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(read.set->epoch)};
    EXPECT_EQ(static_cast<int>(date.year()), row.year) << row.line1;
  }
}

TEST(ElementSets, LenientReadingTakesTestDataAsItIs) {
  // Verification sets: wrong checksums on purpose, and deep space.
  std::string wrong_checksum = kDelta1;
  wrong_checksum.back() = '0';
  EXPECT_FALSE(ReadElementLines(wrong_checksum, kDelta2).set);
  EXPECT_TRUE(ReadElementLines(wrong_checksum, kDelta2, TleChecks::kLenient).set);

  const ElementSetRead navstar = ReadElementLines(kNavstar1, kNavstar2, TleChecks::kLenient);
  ASSERT_TRUE(navstar.set) << navstar.error;
  EXPECT_TRUE(navstar.set->IsDeepSpace());
  EXPECT_FALSE(ReadElementLines(kNavstar1, kNavstar2).set);
}

TEST(ElementSets, NumbersIgnoreTheLocale) {
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before ? before : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "no de_DE.UTF-8 locale (install locales-all)";
  }
  const ElementSetRead read = ReadElementLines(kIss1, kIss2);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(read.set) << read.error;
  EXPECT_DOUBLE_EQ(read.set->mean_motion * 1440 / kTwoPi, 15.72125391);
}

TEST(ElementSets, ReadsAFileOrSaysWhyNot) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "zarvo_tle_test_elements.txt";
  {
    std::ofstream out(path);
    out << Lines({"ISS", kIss1, kIss2});
  }
  const ElementSetsRead read = ReadElementFile(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(read.sets.size(), 1u);
  EXPECT_EQ(read.sets[0].name, "ISS");

  const ElementSetsRead missing = ReadElementFile(path.string());
  EXPECT_TRUE(missing.sets.empty());
  EXPECT_EQ(missing.error.value_or(""),
            path.string() + " could not be read: No such file or directory");
}

TEST(ElementSets, NearestEpochAndOldElements) {
  const auto set_at = [](UtcInstant epoch) {
    ElementSet set;
    set.epoch = epoch;
    return set;
  };
  const UtcInstant jan1{sys_days{year{2024} / 1 / 1}};
  const std::vector<ElementSet> sets = {set_at(jan1), set_at(jan1 + std::chrono::days{20}),
                                        set_at(jan1 + std::chrono::days{10})};
  struct Case {
    std::string name;
    UtcInstant time;
    std::size_t index;
    double days;
    bool old;
  };
  const Case cases[] = {
      {"before all", jan1 - std::chrono::days{3}, 0, -3, false},
      {"nearer the later set", jan1 + std::chrono::days{7}, 2, -3, false},
      {"between, nearer the last", jan1 + std::chrono::days{16}, 1, -4, false},
      {"14 days on is not old", jan1 + std::chrono::days{34}, 1, 14, false},
      {"a minute more is", jan1 + std::chrono::days{34} + 1min, 1, 14 + 1.0 / 1440, true},
      {"long before", jan1 - std::chrono::days{15}, 0, -15, true},
  };
  for (const Case& row : cases) {
    const std::optional<NearestSet> got = NearestElementSet(sets, row.time);
    ASSERT_TRUE(got) << row.name;
    EXPECT_EQ(got->index, row.index) << row.name;
    EXPECT_NEAR(got->days_from_epoch, row.days, 1e-9) << row.name;
    EXPECT_EQ(got->old, row.old) << row.name;
  }
  EXPECT_FALSE(NearestElementSet({}, jan1));
}

}  // namespace
}  // namespace zarvo
