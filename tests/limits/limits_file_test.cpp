/*
 * Checks how limits text becomes per-channel limits. ParseLimits either fills exactly the channels
 * its headings name, or refuses the whole text with one message giving the path and the first
 * faulty line, and then no limit is set. ReadLimitsFile does the same for a file on disk, where
 * MissingLimitsFile decides whether an absent file means no limits or an error. DefaultLimitsPath
 * picks the default location from the two strings it is given. Every test is table-driven and
 * streams the row's name into each expectation, so a failure names its case.
 */
#include "limits/limits_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

// Only a name woven into messages: ParseLimits gets the text directly, so nothing is read from
// this path.
constexpr const char* kPath = "/home/u/.config/zarvo/limits.ini";
// Indices into HealthLimits::channels for the channels the cases use; the rows assume these
// positions, so a channel table in another order would make the expectations land on the wrong
// channel.
constexpr int kBattVoltage = 3;
constexpr int kBattTemp1 = 1;
constexpr int kAntennaDeploy = 10;
constexpr int kCommSystem = 11;

// In each want, a field left out must come out unset, not zero: in the row "a key without a
// value", red_low with nothing after the = stays unset while red_high still reads 8.4. Keys may be
// indented, carry comments after the value, and use CR LF endings behind a byte order mark.
TEST(ParseLimits, TakesWhatEachKeySets) {
  struct Case {
    const char* name;
    std::string text;
    int channel;
    ChannelLimits want;
  };
  const Case cases[] = {
      {"all four and persistence",
       "[Batt Voltage]\nred_low = 6.0\nyellow_low = 6.6\nyellow_high = 8.2\nred_high = 8.4\n"
       "persistence = 2\n",
       kBattVoltage,
       {.red_low = 6.0, .yellow_low = 6.6, .yellow_high = 8.2, .red_high = 8.4, .persistence = 2}},
      {"one limit, signs",
       "[Batt Temp 1]\nred_low = -3.5\nred_high=+45\n",
       kBattTemp1,
       {.red_low = -3.5, .red_high = 45}},
      {"equal limits are in order",
       "[Batt Voltage]\nyellow_low = 7\nyellow_high = 7\n",
       kBattVoltage,
       {.yellow_low = 7, .yellow_high = 7}},
      {"words, blanks trimmed",
       "[COMM System]\nyellow =  COM A ,COM B\n",
       kCommSystem,
       {.yellow_words = {"COM A", "COM B"}}},
      {"red and yellow words",
       "[Antenna deploy]\nred = ERR\nyellow = OPEN\n",
       kAntennaDeploy,
       {.red_words = {"ERR"}, .yellow_words = {"OPEN"}}},
      {"a key without a value sets nothing",
       "[Batt Voltage]\nred_low =\nred_high = 8.4\n",
       kBattVoltage,
       {.red_high = 8.4}},
      {"comments of both kinds and after a value",
       "# top\n[Batt Voltage]\n; note\nred_low = 6.0 ; volts\n",
       kBattVoltage,
       {.red_low = 6.0}},
      // inih would take the second indented line for a continuation of the first.
      {"indented keys",
       "[Batt Voltage]\n  red_low = 6.0\n  red_high = 8.4\n",
       kBattVoltage,
       {.red_low = 6.0, .red_high = 8.4}},
      {"CR LF line ends and a byte order mark",
       "\xEF\xBB\xBF[Batt Voltage]\r\nred_low = 6.0\r\n",
       kBattVoltage,
       {.red_low = 6.0}},
  };
  for (const Case& row : cases) {
    const LimitsRead read = ParseLimits(row.text, kPath);
    EXPECT_EQ(read.error, std::nullopt) << row.name;
    EXPECT_EQ(read.limits.channels[row.channel], row.want) << row.name;
    // Clearing the checked channel in a copy and asking Any() shows that nothing leaked into
    // another channel; for example, the Batt Voltage rows must leave Batt Temp 1 untouched.
    HealthLimits others = read.limits;
    others.channels[row.channel] = {};
    EXPECT_FALSE(others.Any()) << row.name;
  }
}

TEST(ParseLimits, RefusesTheWholeFileWithTheFirstFaultsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;  // after "PATH line "
  };
  const Case cases[] = {
      {"unknown channel", "[Batt Voltage]\nred_low = 6\n\n[Bat Voltage]\n",
       "4: no channel is named \"Bat Voltage\""},
      {"unknown channel without keys", "; only comments\n[Nope]\n; red = ERR\n",
       "2: no channel is named \"Nope\""},
      {"unknown key", "[Batt Voltage]\nred_lo = 6\n",
       "2: unknown key \"red_lo\"; Batt Voltage takes red_low, yellow_low, yellow_high, red_high "
       "and persistence"},
      {"unknown key on a word channel", "[Antenna deploy]\norange = ERR\n",
       "2: unknown key \"orange\"; Antenna deploy takes red, yellow and persistence"},
      {"key before any section", "red_low = 6\n[Batt Voltage]\n",
       "1: red_low comes before any [channel] heading"},
      {"decimal comma", "[Batt Voltage]\nred_low = 6,0\n", "2: red_low \"6,0\" is not a number"},
      {"trailing text", "[Batt Voltage]\nred_high = 8.4 V\n",
       "2: red_high \"8.4 V\" is not a number"},
      {"not finite", "[Batt Voltage]\nyellow_high = inf\n",
       "2: yellow_high \"inf\" is not a number"},
      {"word key on a number channel", "[Batt Voltage]\nred = ERR\n",
       "2: Batt Voltage shows numbers: it takes red_low, yellow_low, yellow_high and red_high, "
       "not red"},
      {"number key on a word channel", "[Antenna deploy]\nred_low = 1\n",
       "2: Antenna deploy shows words (ERR, OPEN): it takes red and yellow, not red_low"},
      {"word the channel never shows", "[Antenna deploy]\nred = EROR\n",
       "2: red \"EROR\" is not a word Antenna deploy shows (ERR, OPEN)"},
      {"word case matters", "[COMM System]\nred = com a\n",
       "2: red \"com a\" is not a word COMM System shows (COM B, COM A)"},
      {"empty word", "[Antenna deploy]\nred = ERR,\n", "2: red \"ERR,\" lists an empty word"},
      {"red and yellow", "[Antenna deploy]\nred = ERR\nyellow = OPEN, ERR\n",
       "3: ERR is both red and yellow"},
      {"persistence 0", "[Batt Voltage]\npersistence = 0\n",
       "2: persistence \"0\" is not a whole number of 1 or more"},
      {"persistence negative", "[Batt Voltage]\npersistence = -2\n",
       "2: persistence \"-2\" is not a whole number of 1 or more"},
      {"persistence fraction", "[Batt Voltage]\npersistence = 1.5\n",
       "2: persistence \"1.5\" is not a whole number of 1 or more"},
      {"red_low above yellow_low", "[Batt Voltage]\nred_low = 6.8\nyellow_low = 6.6\n",
       "3: red_low 6.8 is above yellow_low 6.6"},
      {"the same, written the other way round", "[Batt Voltage]\nyellow_low = 6.6\nred_low = 6.8\n",
       "3: red_low 6.8 is above yellow_low 6.6"},
      {"limits apart", "[Batt Voltage]\nyellow_low = 7\nred_high = 6.5\n",
       "3: yellow_low 7 is above red_high 6.5"},
      {"highs crossed", "[Batt Voltage]\nred_high = 8.2\nyellow_high = 8.4\n",
       "3: yellow_high 8.4 is above red_high 8.2"},
      {"key twice", "[Batt Voltage]\nred_low = 6\n# again\nred_low = 6.1\n",
       "4: red_low is given a second time in [Batt Voltage] (first on line 2)"},
      {"key twice, the second without a value", "[Batt Voltage]\nred_low = 6\nred_low =\n",
       "3: red_low is given a second time in [Batt Voltage] (first on line 2)"},
      {"key twice, CR LF", "[Batt Voltage]\r\n\r\nred_low = 6\r\nred_low = 6.1\r\n",
       "4: red_low is given a second time in [Batt Voltage] (first on line 3)"},
      {"section twice", "[Batt Voltage]\nred_low = 6\n\n[Antenna deploy]\n[Batt Voltage]\n",
       "5: [Batt Voltage] is given a second time (first on line 1)"},
      {"line without =", "[Batt Voltage]\n\nred_low 6\n",
       "3: expected a [channel] heading, key = value or a comment"},
      {"heading without ]", "[Batt Voltage\nred_low = 6\n",
       "1: expected a [channel] heading, key = value or a comment"},
      {"a syntax fault before a key fault", "[Batt Voltage]\noops\nred_low = x\n",
       "2: expected a [channel] heading, key = value or a comment"},
      {"a key fault before a syntax fault", "[Batt Voltage]\nred_low = x\noops\n",
       "2: red_low \"x\" is not a number"},
      {"a NUL byte", "[Batt Voltage]\nred_low = 6\0x\n"s, "2: the line holds a NUL byte"},
  };
  for (const Case& row : cases) {
    const LimitsRead read = ParseLimits(row.text, kPath);
    EXPECT_EQ(read.error, std::string(kPath) + " line " + row.want) << row.name;
    EXPECT_FALSE(read.limits.Any()) << row.name;
  }
}

// A 300-character comment line goes past what the parser accepts. starts_with checks only the
// start of the message, so the stated length limit is not fixed by this test.
TEST(ParseLimits, RefusesALineLongerThanInihReadsWhole) {
  // inih would read the rest of a long line as a line of its own.
  const std::string text = "[Batt Voltage]\n# " + std::string(300, 'x') + "\nred_low = 6\n";
  const LimitsRead read = ParseLimits(text, kPath);
  // ASSERT rather than EXPECT, so that the dereference below never runs on an empty optional.
  ASSERT_TRUE(read.error.has_value());
  EXPECT_TRUE(read.error->starts_with(std::string(kPath) + " line 2: the line is longer than "))
      << *read.error;
}

// The missing field matters only when the file is absent: a folder is refused even with kNoLimits,
// and a file with a fault is refused under either choice. After the path, the text ends with the
// system's wording for the failure.
TEST(ReadLimitsFile, MissingUnreadableAndReadFiles) {
  const testing::TempFolder folder;
  const std::string missing = (folder / "limits.ini").string();
  const std::string written = (folder / "mine.ini").string();
  // The temporary ofstream is flushed and closed at the end of this statement, so the file is
  // complete before any case reads it.
  std::ofstream(written) << "[Batt Voltage]\nred_low = 6\nred_low = 7\n";
  const std::string folder_path = folder.path().string();

  struct Case {
    const char* name;
    std::string path;
    MissingLimitsFile missing;
    std::optional<std::string> want_error;
  };
  const Case cases[] = {
      {"the default file need not exist", missing, MissingLimitsFile::kNoLimits, std::nullopt},
      {"a named file must", missing, MissingLimitsFile::kError,
       missing + " could not be read: No such file or directory"},
      {"a folder", folder_path, MissingLimitsFile::kNoLimits,
       folder_path + " could not be read: Is a directory"},
      {"faults name the path", written, MissingLimitsFile::kError,
       written + " line 3: red_low is given a second time in [Batt Voltage] (first on line 2)"},
  };
  for (const Case& row : cases) {
    const LimitsRead read = ReadLimitsFile(row.path, row.missing);
    EXPECT_EQ(read.error, row.want_error) << row.name;
    // As with ParseLimits, every absent or refused file yields no limits at all.
    EXPECT_FALSE(read.limits.Any()) << row.name;
  }
}

// The shipped example must parse cleanly yet set nothing, and must hold a heading for every
// channel in kChannels on a line of its own. The search needs a newline before each heading, so a
// heading on the file's very first line would not be found.
TEST(ReadLimitsFile, TheShippedExampleSetsNoLimitAndListsEveryChannel) {
  const std::string path = ZARVO_SOURCE_DIR "/data/examples/limits.ini";
  const LimitsRead read = ReadLimitsFile(path, MissingLimitsFile::kError);
  EXPECT_EQ(read.error, std::nullopt);
  EXPECT_FALSE(read.limits.Any());
  const std::string text = testing::ReadAll(path);
  for (const Channel& channel : kChannels) {
    EXPECT_NE(text.find("\n[" + std::string(channel.name) + "]\n"), std::string::npos)
        << channel.name;
  }
}

// XDG_CONFIG_HOME is used only when it is set, non-empty and absolute, and a trailing slash is
// dropped. Otherwise HOME with /.config is used, and with neither available the result is an empty
// string.
TEST(DefaultLimitsPath, FollowsXdgConfigHomeElseHome) {
  struct Case {
    const char* name;
    const char* xdg_config_home;
    const char* home;
    std::string want;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", "/cfg", "/home/u", "/cfg/zarvo/limits.ini"},
      {"trailing slash", "/cfg/", "/home/u", "/cfg/zarvo/limits.ini"},
      {"unset", nullptr, "/home/u", "/home/u/.config/zarvo/limits.ini"},
      {"empty", "", "/home/u", "/home/u/.config/zarvo/limits.ini"},
      {"relative, which the XDG rules ignore", "cfg", "/home/u",
       "/home/u/.config/zarvo/limits.ini"},
      {"neither", nullptr, nullptr, ""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(DefaultLimitsPath(row.xdg_config_home, row.home), row.want) << row.name;
  }
}

}  // namespace
}  // namespace zarvo
