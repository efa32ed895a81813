/*
 * Checks the three conf.ini entry points against tables of cases. ParseConfIni turns text into
 * optional settings, RewriteConfIni writes settings back into existing text, and ReadConfIni loads
 * a file from disk. Each rewrite result is parsed again, so the two text functions must agree with
 * each other. The file cases run in a fresh temporary folder that is removed before and after each
 * test, and they check both the settings read and the reason given when a file is not read.
 */
#include "config/conf_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zarvo {
namespace {

using namespace std::string_literals;

// Expected settings for one case. An empty optional means the key must come out unset. The
// brace-initialised cases below rely on the field order: image path, then button, then converter.
struct Want {
  std::optional<std::string> image_path = {};
  std::optional<bool> show_screenshot_button = {};
  std::optional<std::string> converter = {};
};

TEST(ParseConfIni, AppliesSettingLinesInOrder) {
  // A line of more than one MiB (2^20 'x' plus two slashes) shows the parser takes lines at least
  // that long whole.
  const std::string long_path = "/" + std::string(1 << 20, 'x') + "/";
  struct Case {
    std::string name;
    std::string text;
    Want want;
  };
  // Rules these cases expect. Keys match without regard to case. Blanks and tabs around key and
  // value are dropped. Only the exact word YES turns the button on. A line whose first character
  // is # is skipped. The last matching line wins. CR, LF and CR LF each end a line, so LF followed
  // by CR counts as two line ends.
  const Case cases[] = {
      {"lower-case key and YES", "screenshot = yes", {{}, true}},
      {"NO hides", "SCREENSHOT=NO", {{}, false}},
      {"empty value hides", "SCREENSHOT=", {{}, false}},
      {"only YES shows", "SCREENSHOT=YESS", {{}, false}},
      {"folder keeps its case", "image_path = d:\\shots\\", {"d:\\shots\\", {}}},
      {"tabs are blanks", "\tIMAGE_PATH\t= /home/Me/Shots/\t", {"/home/Me/Shots/", {}}},
      {"comment", "#IMAGE_PATH=/x/", {}},
      {"blank before # is no comment, key ignored", " #SCREENSHOT=NO", {}},
      {"no =", "IMAGE_PATH", {}},
      {"value holds =", "IMAGE_PATH=D:\\A=B\\", {"D:\\A=B\\", {}}},
      {"empty folder is still set", "IMAGE_PATH=", {""s, {}}},
      {"other keys ignored", "IMAGE_PATHS=/x/\r\nSCREEN SHOT=YES", {}},
      {"later line wins",
       "IMAGE_PATH=/a/\r\nSCREENSHOT=NO\r\nIMAGE_PATH=/b/\r\nSCREENSHOT=YES",
       {"/b/", true}},
      {"CR LF", "IMAGE_PATH=/a/\r\nSCREENSHOT=YES\r\n", {"/a/", true}},
      {"lone CR", "IMAGE_PATH=/a/\rSCREENSHOT=YES\r", {"/a/", true}},
      {"empty lines", "\r\n\r\rIMAGE_PATH=/a/\r\r\n\r\nSCREENSHOT=YES", {"/a/", true}},
      {"LF line ends", "IMAGE_PATH=/home/u/shots/\nSCREENSHOT=YES\n", {"/home/u/shots/", true}},
      {"LF CR is two line ends", "IMAGE_PATH=/a/ \n\rSCREENSHOT=YES", {"/a/", true}},
      {"all three mixed", "#x\nIMAGE_PATH=/a/\r\n\nSCREENSHOT=NO\rSCREENSHOT=YES", {"/a/", true}},
      {"binary junk around a setting",
       "\xFF\x00\xC0=\x80\r\n\x00SCREENSHOT=YES\rSCREENSHOT=yes\r\x1A=\xE9"s,
       {{}, true}},
      {"1 MiB line", "IMAGE_PATH=" + long_path + "\r\nSCREENSHOT=YES", {long_path, true}},
      {"empty file", "", {}},
      {"converter", "Converter = /usr/bin/convert", {{}, {}, "/usr/bin/convert"}},
      {"empty converter is the own writer", "CONVERTER =", {{}, {}, ""s}},
  };
  for (const Case& c : cases) {
    const ConfSettings got = ParseConfIni(c.text);
    EXPECT_EQ(got.image_path, c.want.image_path) << c.name;
    EXPECT_EQ(got.show_screenshot_button, c.want.show_screenshot_button) << c.name;
    EXPECT_EQ(got.converter, c.want.converter) << c.name;
  }
}

TEST(RewriteConfIni, SetsTheKeysAndKeepsEveryOtherLine) {
  // Every field is set here, the converter to an empty string, so a new file gets all three keys.
  const ConfSettings all{.image_path = "/shots/", .show_screenshot_button = false, .converter = ""};
  struct Case {
    std::string name;
    std::string text;
    ConfSettings settings;
    std::string want;
  };
  // Rules these cases expect. Known keys are written in upper case as KEY = value on the first
  // line that holds them. Later lines of the same key are dropped. An unset field removes its key.
  // A key not yet present is appended. Every line end becomes CR LF. Other lines, and the bytes
  // they hold, stay as they were.
  const Case cases[] = {
      {"new file", "", all, "IMAGE_PATH = /shots/\r\nSCREENSHOT = NO\r\nCONVERTER =\r\n"},
      {"in place, other lines kept, line ends made CR LF",
       "# mine\nimage_path=/old/\rCOLOR = red\r\n\r\nno equals\nscreenshot = yes\n",
       {.image_path = "/new/", .show_screenshot_button = true},
       "# mine\r\nIMAGE_PATH = /new/\r\nCOLOR = red\r\n\r\nno equals\r\nSCREENSHOT = YES\r\n"},
      {"absent field takes its key out",
       "IMAGE_PATH = /old/\r\nX = 1\r\nCONVERTER = gm\r\n",
       {},
       "X = 1\r\n"},
      {"later lines of a key go, so the new value wins",
       "CONVERTER = a\r\n#CONVERTER = b\r\nconverter = c\r\n",
       {.converter = "convert"},
       "CONVERTER = convert\r\n#CONVERTER = b\r\n"},
      {"last line without line end",
       "X = 1",
       {.show_screenshot_button = true},
       "X = 1\r\nSCREENSHOT = YES\r\n"},
      {"bytes of any value kept", "\xE9t\xE9 = \xFF\x00\r\n"s, {}, "\xE9t\xE9 = \xFF\x00\r\n"s},
  };
  for (const Case& c : cases) {
    const std::string got = RewriteConfIni(c.text, c.settings);
    EXPECT_EQ(got, c.want) << c.name;
    // Parsing the rewritten text must give back exactly the settings written, and unset fields
    // must stay unset.
    const ConfSettings read_back = ParseConfIni(got);
    EXPECT_EQ(read_back.image_path, c.settings.image_path) << c.name;
    EXPECT_EQ(read_back.show_screenshot_button, c.settings.show_screenshot_button) << c.name;
    EXPECT_EQ(read_back.converter, c.settings.converter) << c.name;
  }
}

// Fixture that gives each test an empty folder under the gtest temporary directory.
class ReadConfIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) / "conf_ini_test";
    // Removing first clears anything left by an earlier run that never reached TearDown.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Binary mode lets CR, LF and NUL bytes reach the file unchanged. The stream is a temporary, so
  // the file is closed before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path folder_;
};

TEST_F(ReadConfIniTest, ReadsOnlyWholeRegularFiles) {
  std::string all_bytes;
  // All 256 byte values, NUL included, placed ahead of a setting that follows a lone CR.
  for (int byte = 0; byte < 256; ++byte) all_bytes += static_cast<char>(byte);
  const std::string setting = "SCREENSHOT=NO\r\n";
  // Exactly kMaxConfIniBytes long with the setting first; one more byte must get the file refused.
  const std::string at_limit = setting + std::string(kMaxConfIniBytes - setting.size(), 'x');

  struct Case {
    std::string name;
    // Paths are made lazily inside the loop, so each case's file is written just before it is read
    // and overwrites the previous one.
    std::function<std::string()> make_path;
    Want want;
    std::string unread_reason;
  };
  const Case cases[] = {
      {"settings",
       [&] { return Write("conf.ini", "image_path = /Shots/\r\nSCREENSHOT=no"); },
       {"/Shots/", false},
       ""},
      {"every byte value, NUL included, then a setting",
       [&] { return Write("conf.ini", all_bytes + "\rSCREENSHOT=YES"); },
       {{}, true},
       ""},
      {"missing file, as it may be", [&] { return (folder_ / "absent.ini").string(); }, {}, ""},
      {"folder", [&] { return folder_.string(); }, {}, "Is a directory"},
      {"FIFO without a writer does not block",
       [&] {
         const std::string path = (folder_ / "fifo.ini").string();
         // Opening a FIFO that has no writer for reading would wait under POSIX, so the expected
         // result is a refusal reached without opening it.
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return path;
       },
       {},
       "not a regular file"},
      {"at the size limit", [&] { return Write("conf.ini", at_limit); }, {{}, false}, ""},
      {"above the size limit",
       [&] { return Write("conf.ini", at_limit + "x"); },
       {},
       "larger than 4 MiB"},
  };
  for (const Case& c : cases) {
    const ConfSettings got = ReadConfIni(c.make_path());
    EXPECT_EQ(got.image_path, c.want.image_path) << c.name;
    EXPECT_EQ(got.show_screenshot_button, c.want.show_screenshot_button) << c.name;
    // An empty reason means the file was read, or was missing; a missing file is not an error.
    EXPECT_EQ(got.error ? got.error->reason : "", c.unread_reason) << c.name;
  }
}

}  // namespace
}  // namespace zarvo
