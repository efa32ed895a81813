/*
 * Tests how the program finds its place and its conf.ini. RunsInstalled looks for the desktop
 * entry under the prefix above the program's folder. ConfIniPath prefers a conf.ini beside the
 * program over the user's. UserConfIniPath builds the user path from XDG_CONFIG_HOME or the home
 * folder. Each fixture test builds its own tree of folders and files under a folder named after
 * the process and the test.
 */
#include "config/program_places.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace zarvo {
namespace {

class ProgramPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: the tests of this file may run at the same time.
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("program_places_test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Makes `relative` under the test's folder, a folder when it ends in "/".
  std::string Make(const std::string& relative) {
    const std::filesystem::path path = root_ / relative;
    // A trailing slash marks a folder; anything else becomes an empty file, and its parent folders
    // are made first.
    if (relative.ends_with('/')) {
      std::filesystem::create_directories(path);
    } else {
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "";
    }
    return path.string();
  }
  // Only builds the path; it creates nothing.
  std::string At(const std::string& relative) { return (root_ / relative).string(); }

  std::filesystem::path root_;
};

TEST_F(ProgramPlacesTest, InstalledWhereThePrefixHoldsTheDesktopEntry) {
  const std::string entry = std::string("share/applications/").append(kDesktopEntryName);
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string program_folder;
    bool want;
  };
  // Expected: installed only when the program folder is bin and share/applications under its
  // parent holds the entry as a file. The opt/app case fails on the folder, and the x/bin case
  // fails because the entry is a folder.
  const Case cases[] = {
      {"package or cmake --install", [&] { Make("usr/bin/"), Make("usr/" + entry); }, "usr/bin",
       true},
      {"~/.local", [&] { Make("home/u/.local/bin/"), Make("home/u/.local/" + entry); },
       "home/u/.local/bin", true},
      {"build tree", [&] { Make("build/dev/src/app/"); }, "build/dev/src/app", false},
      {"a bin folder of its own", [&] { Make("portable/bin/"); }, "portable/bin", false},
      {"an entry beside some other folder", [&] { Make("opt/app/"), Make("opt/" + entry); },
       "opt/app", false},
      {"a folder in place of the entry", [&] { Make("x/bin/"), Make("x/" + entry + "/"); }, "x/bin",
       false},
  };
  for (const Case& c : cases) {
    // All cases share one root folder, so each one builds under its own top-level name to keep
    // them apart.
    c.make();
    EXPECT_EQ(RunsInstalled(At(c.program_folder)), c.want) << c.name;
  }
}

TEST_F(ProgramPlacesTest, ConfIniBesideTheProgramComesFirstThenTheUsers) {
  const std::string user = At("config/zarvo/conf.ini");
  Make("bare/");
  // With no conf.ini beside the program, the user's path is chosen. With no user path, the one
  // beside the program is the fallback even though it does not exist.
  EXPECT_EQ(ConfIniPath(At("bare"), user), user);
  EXPECT_EQ(ConfIniPath(At("bare"), ""), At("bare/conf.ini")) << "no user folder";
  Make("portable/conf.ini");
  EXPECT_EQ(ConfIniPath(At("portable"), user), At("portable/conf.ini"));
  // A folder named conf.ini still counts as present, so it is picked and the later read can report
  // why it fails.
  Make("odd/conf.ini/");
  EXPECT_EQ(ConfIniPath(At("odd"), user), At("odd/conf.ini")) << "read, to say why it cannot be";
}

TEST(UserConfIniPath, FollowsXdgConfigHomeThenHome) {
  EXPECT_EQ(UserConfIniPath("/x/config", "/home/u"), "/x/config/zarvo/conf.ini");
  // A relative XDG_CONFIG_HOME is treated like an unset one and falls back to home/.config. With
  // neither set, the result is empty.
  EXPECT_EQ(UserConfIniPath("relative", "/home/u"), "/home/u/.config/zarvo/conf.ini");
  EXPECT_EQ(UserConfIniPath(nullptr, "/home/u"), "/home/u/.config/zarvo/conf.ini");
  EXPECT_EQ(UserConfIniPath("", ""), "");
}

}  // namespace
}  // namespace zarvo
