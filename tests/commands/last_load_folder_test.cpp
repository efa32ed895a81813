/*
 * Checks that RememberLoadFolder stores the folder of a loaded path in the user-scope settings and
 * that LastLoadFolder reads it back: empty before any load, and replaced by each later one.
 */
#include "commands/last_load_folder.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

TEST(LastLoadFolder, IsKeptOnDiskForTheNextRun) {
  const testing::TempFolder settings_home;  // never the user's own settings
  // Settings are redirected into the temporary folder, where the file appears as
  // zarvo/zarvo-decoder.conf.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(settings_home.path().string()));
  EXPECT_EQ(LastLoadFolder(), QString());

  RememberLoadFolder(QStringLiteral("/srv/passes/2017-05/pass1.kss"));
  EXPECT_EQ(LastLoadFolder(), QStringLiteral("/srv/passes/2017-05"));
  EXPECT_TRUE(std::filesystem::exists(settings_home / "zarvo/zarvo-decoder.conf"));

  RememberLoadFolder(QStringLiteral("/home/op/pass2.kss"));
  EXPECT_EQ(LastLoadFolder(), QStringLiteral("/home/op"));
}

}  // namespace
}  // namespace zarvo
