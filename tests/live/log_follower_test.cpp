/*
 * Checks that LogFollower hands over a log's existing bytes at Start, then each later append, and
 * restarts with a reason when the file shrinks or a different file takes its place. Appended bytes
 * are gathered into one buffer, so after a restart the checks look at how it ends. Each change to
 * the file is awaited for up to 5 s, since the follower acts on file system notices in the event
 * loop.
 */
#include "live/log_follower.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// The follower wakes on the file system's notices; what it reads is
// GrowingLog's, tested in the core.
TEST(LogFollower, ReadsWhatIsAppendedAndStartsOverWhenTheLogShrinksOrIsReplaced) {
  const testing::TempFolder temp;
  const fs::path& folder = temp.path();
  const fs::path log = folder / "pass.kss";
  std::ofstream(log, std::ios::binary) << "first";

  LogFollower follower(log.string());
  QByteArray read;
  QStringList restarts;
  QObject::connect(&follower, &LogFollower::Appended,
                   [&](std::string_view bytes) { read.append(bytes.data(), bytes.size()); });
  QObject::connect(&follower, &LogFollower::Restarted,
                   [&](const QString& reason) { restarts << reason; });
  follower.Start();
  // Checked without waiting, so the existing content is read inside Start.
  EXPECT_EQ(read, "first");

  std::ofstream(log, std::ios::binary | std::ios::app) << " second";
  ASSERT_TRUE(QTest::qWaitFor([&] { return read == "first second"; }, 5000)) << read.data();

  // "cut" is shorter than the 12 bytes already read, so the follower reports "shrank" and reads
  // from the start again.
  std::ofstream(log, std::ios::binary | std::ios::trunc) << "cut";
  ASSERT_TRUE(QTest::qWaitFor([&] { return restarts.size() == 1; }, 5000));
  EXPECT_EQ(restarts[0], QStringLiteral("shrank"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return read.endsWith("cut"); }, 5000));

  const fs::path other = folder / "other.kss";
  std::ofstream(other, std::ios::binary) << "a new log";
  // The new file is larger than "cut" yet is reported as "was replaced", so the follower tells a
  // new file from growth.
  fs::rename(other, log);
  ASSERT_TRUE(QTest::qWaitFor([&] { return restarts.size() == 2; }, 5000));
  EXPECT_EQ(restarts[1], QStringLiteral("was replaced"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return read.endsWith("a new log"); }, 5000));

  follower.Stop();
}

}  // namespace
}  // namespace zarvo
