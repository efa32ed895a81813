/*
 * Tests WithLoadFirst, which puts a load (a list of log paths) at the front of the recent loads,
 * removes an equal older entry and keeps at most eight. It also tests that RememberRecentLoad and
 * RecentLoads keep the list in settings across runs, and that RecentLoadText gives a short label.
 */
#include "commands/recent_loads.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

TEST(WithLoadFirst, PutsTheLoadFirstOnceAndKeepsEight) {
  const QStringList a{"/p/a.kss"};
  const QStringList b{"/p/b.kss"};
  const QStringList ab{"/p/a.kss", "/p/b.kss"};
  struct Case {
    const char* name;
    QList<QStringList> loads;
    QStringList load;
    QList<QStringList> want;
  };
  QList<QStringList> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back({QStringLiteral("/p/%1.kss").arg(i)});
  const Case cases[] = {
      {"first", {}, a, {a}},
      {"new in front", {a}, b, {b, a}},
      {"again: moved to the front", {b, a}, a, {a, b}},
      {"a load of two differs from its logs", {a, b}, ab, {ab, a, b}},
      {"the oldest go", nine.mid(0, 8), nine[8], QList<QStringList>{nine[8]} + nine.mid(0, 7)},
  };
  // A load is compared as a whole list, so {a, b} is a different entry from {a} and {b}; with nine
  // loads, the oldest two fall off.
  for (const Case& c : cases) EXPECT_EQ(WithLoadFirst(c.loads, c.load), c.want) << c.name;
}

TEST(RecentLoads, AreKeptOnDiskForTheNextRun) {
  const testing::TempFolder settings_home;  // never the user's own settings
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(settings_home.path().string()));
  EXPECT_TRUE(RecentLoads().isEmpty());
  // A path containing a blank survives the round trip as one entry.
  RememberRecentLoad({"/p/a.kss", "/p/b c.kss"});
  RememberRecentLoad({"/p/d.kss"});
  EXPECT_EQ(RecentLoads(), (QList<QStringList>{{"/p/d.kss"}, {"/p/a.kss", "/p/b c.kss"}}));
  // The label names the file of the list's last path and counts the others: "b c.kss and 1 more".
  EXPECT_EQ(RecentLoadText(RecentLoads()[1]), "b c.kss and 1 more");
  EXPECT_EQ(RecentLoadText(RecentLoads()[0]), "d.kss");
}

}  // namespace
}  // namespace zarvo
