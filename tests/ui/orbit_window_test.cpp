/*
 * Drives the main form's orbit elements window from start to finish, with seams standing in for
 * file choosers, the clock, the archive and settings paths, and program launching. Each seam
 * lambda reads a fixture field when it is called, so assigning now_ or chosen_ partway through a
 * test changes what the form sees next. SetUp writes the station file before the form is built,
 * and TearDown clears archive/keep from the application's settings store. The expected pass text
 * and shadow spans are computed from the orbit library directly, then compared with what the form
 * shows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "orbit/passes.h"
#include "orbit/satellite_state.h"
#include "orbit/tle.h"
#include "sky/pass_status.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/orbit_elements_window.h"
#include "ui/trend_chart.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// ZARVO_SOURCE_DIR is pasted in front of the relative path by string literal concatenation at
// compile time.
const QString kExampleElements = QStringLiteral(ZARVO_SOURCE_DIR "/examples/sample-elements.tle");
// The README's example station, as the example elements were made for it.
const GroundStation kStation{49.73145, 8.95564, 0};

// Dereferences the parsed optional without a check, so the text must be a valid UTC argument.
UtcSeconds Utc(const char* text) { return *ParseUtcArgument(text); }

class OrbitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary ofstream writes the file and closes it at the end of the statement, so the
    // form can read it; the coordinates are the same as kStation.
    std::ofstream(settings_) << "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n";
  }
  void TearDown() override {
    // Clears archive/keep from the shared zarvo settings after each test, so a value stored there
    // does not carry into later tests.
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"))
        .remove(QStringLiteral("archive/keep"));
  }

  // Starts from the quiet seams and overrides only those the test steers; each lambda captures
  // this rather than copying the values.
  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.choose_log_files = [this] { return chosen_; };
    // Records the program and its arguments instead of starting anything, and reports success to
    // the caller.
    seams.start_detached = [this](const QString& program, const QStringList& arguments) {
      started_ = QStringList{program} + arguments;
      return true;
    };
    seams.now = [this] { return std::chrono::system_clock::time_point(now_); };
    seams.archive_path = [this] { return archive_; };
    seams.station_settings_path = [this] { return settings_; };
    // The elements file chooser always answers with the example file, so the Add button needs no
    // dialog.
    seams.choose_elements_file = [] { return std::optional<QString>(kExampleElements); };
    return seams;
  }

  static ElementSet ExampleSet() {
    // at(0) takes the first element set and throws if the file holds none.
    return ReadElementFile(kExampleElements.toStdString()).sets.at(0);
  }

  // What the status area should say at `now`, from the orbit library alone.
  std::string WantedPassText() const {
    // Searches from one hour before now_ to 36 hours after, keeps only AOS, LOS and top elevation,
    // and passes these with the current elevation to PassStatusText.
    std::vector<PredictedPass> passes;
    for (const SatellitePass& pass :
         FindPasses(Sgp4(ExampleSet()), kStation, now_ - 1h, now_ + 36h)) {
      passes.push_back({pass.aos, pass.los, pass.max_elevation_deg});
    }
    const SatelliteTracker tracker(ExampleSet(), kStation);
    return PassStatusText(passes, now_, tracker.StateAt(now_).state.look.elevation_deg);
  }

  TempFolder folder_;
  std::string archive_ = (folder_ / "archive.sqlite").string();
  std::string settings_ = (folder_ / "station.ini").string();
  UtcSeconds now_ = Utc("2017-05-07T07:00:00");
  std::optional<QStringList> chosen_;
  QStringList started_;
};

TEST_F(OrbitWindowTest, ElementsAddedInTheWindowTellTheNextPassAndShadeTheChart) {
  Form1 form(Seams(), QString::fromStdString(folder_.path().string()));
  auto* next_pass = form.findChild<QLabel*>(QStringLiteral("NextPass"));
  ASSERT_NE(next_pass, nullptr);
  EXPECT_TRUE(next_pass->isHidden()) << "no elements yet";

  // Triggering the action creates the window under the form, which is why findChild on the form
  // can find it.
  form.findChild<QAction*>(QStringLiteral("MenuFileOrbitElements"))->trigger();
  auto* window = form.findChild<OrbitElementsWindow*>(QStringLiteral("OrbitElementsWindow"));
  ASSERT_NE(window, nullptr);
  auto* table = window->findChild<QTableWidget*>(QStringLiteral("OrbitElementsTable"));
  auto* status = window->findChild<QLabel*>(QStringLiteral("OrbitElementsStatus"));
  EXPECT_EQ(table->rowCount(), 0);

  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OrbitElementsAdd")),
                    Qt::LeftButton);
  // One set is read and one is new, because the table started empty.
  EXPECT_EQ(status->text(), kExampleElements + QStringLiteral(": 1 element sets read, 1 new"));
  ASSERT_EQ(table->rowCount(), 1);
  QStringList row;
  for (int column = 0; column < table->columnCount(); ++column)
    row << table->item(0, column)->text();
  EXPECT_EQ(row, (QStringList{"ZARVO", "99913", "2017-05-07 06:00:00", "0.0 days"}));

  // The status area tells what the orbit library predicts.
  const std::string want = WantedPassText();
  // Makes sure the expected text has the next-pass form, so the label check below does not compare
  // some other status.
  ASSERT_TRUE(want.starts_with("next pass ")) << want;
  EXPECT_FALSE(next_pass->isHidden());
  EXPECT_EQ(next_pass->text().toStdString(), want);

  // A frame every two minutes for two hours: those in shadow are shaded.
  testing::KissLogBuilder log;
  // Byte 9 of each frame holds its index 0..59, and its stamp is now_ plus 2·i minutes, covering
  // two hours.
  std::array<int, kPayloadByteCount> bytes{};
  for (int i = 0; i < 60; ++i) {
    bytes[9] = i;
    log.Stamp(UtcStampText(now_ + std::chrono::minutes{2 * i})).Telemetry(bytes);
  }
  log.WriteTo(folder_ / "two-hours.kss");
  // The chooser seam now returns this log, so the Open action loads it without a dialog.
  chosen_ = QStringList{QString::fromStdString((folder_ / "two-hours.kss").string())};
  form.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  const SatelliteTracker tracker(ExampleSet(), kStation);
  std::vector<KeySpan> want_shadows;
  for (int i = 0; i < 60; ++i) {
    if (tracker.StateAt(now_ + std::chrono::minutes{2 * i}).state.sunlit) continue;
    // Chart rows count from 1, so frame i sits on row i+1, and its shade spans half a row to
    // either side.
    const double chart_row = i + 1;
    // A dark frame that follows a dark one extends the last span instead of starting a new one;
    // for example, dark frames 3 and 4 sit on rows 4 and 5 and merge into one span from 3.5 to
    // 5.5.
    if (!want_shadows.empty() && want_shadows.back().to == chart_row - 0.5) {
      want_shadows.back().to = chart_row + 0.5;
    } else {
      want_shadows.push_back({chart_row - 0.5, chart_row + 0.5});
    }
  }
  // The two hours must include some shadow, or the shading check below would pass with nothing to
  // compare.
  ASSERT_FALSE(want_shadows.empty());
  auto* chart = form.findChild<TrendChart*>(QStringLiteral("MSChart1"));
  EXPECT_EQ(chart->Shadows(), want_shadows);

  // Time passes: the status follows the clock.
  now_ += 100min;
  // Refresh recomputes from the moved clock, and WantedPassText reads the same now_ field.
  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OrbitElementsRefresh")),
                    Qt::LeftButton);
  EXPECT_EQ(next_pass->text().toStdString(), WantedPassText());

  // Fetch goes through the start_detached seam, which must get the update command aimed at this
  // test's archive and settings files.
  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OrbitElementsFetch")),
                    Qt::LeftButton);
  EXPECT_EQ(started_, (QStringList{"zarvo-decode", "orbit", "update", "--archive",
                                   QString::fromStdString(archive_), "--config",
                                   QString::fromStdString(settings_)}));
}

}  // namespace
}  // namespace zarvo
