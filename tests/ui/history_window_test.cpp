#include "ui/history_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <tuple>

#include "archive/archive_import.h"
#include "archive/orbit_store.h"
#include "decoder/chart_texts.h"
#include "history/history_texts.h"
#include "orbit/passes.h"
#include "orbit/satellite_state.h"
#include "sky/orbit_sky.h"
#include "support/kiss_log_builder.h"
#include "support/two_payloads.h"
#include "ui/form1.h"
#include "ui/history_chart.h"
#include "ui/history_pass_model.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::kTwoPayloads;
using testing::TempFolder;
using namespace std::chrono_literals;

UtcSeconds Utc(const char* text) { return *ParseUtcArgument(text); }

// `count` frames from `start`, `step` seconds apart, the hand-checked
// payloads in turn (from `first`), each a frame of its own by its first byte.
void AddPass(KissLogBuilder& log, const char* start, int count, int step, int first, int& tag) {
  for (int i = 0; i < count; ++i) {
    auto bytes = kTwoPayloads[(first + i) % 2].bytes;
    bytes[0] = ++tag;
    log.Stamp(UtcStampText(Utc(start) + std::chrono::seconds{i * step})).Telemetry(bytes);
  }
}

// An archive of two generated logs: a.kss holds passes at 08:00 and 09:35 on
// 2017-05-07, b.kss one of 12 frames at 10:00 the next day. The clock reads
// 2017-05-08 12:00:00.
class HistoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int tag = 0;
    KissLogBuilder a;
    AddPass(a, "2017-05-07T08:00:00", 4, 30, 0, tag);
    AddPass(a, "2017-05-07T09:35:00", 3, 30, 1, tag);
    a.WriteTo(folder_ / "a.kss");
    KissLogBuilder b;
    AddPass(b, "2017-05-08T10:00:00", 12, 20, 0, tag);
    b.WriteTo(folder_ / "b.kss");
    {
      auto opening = Archive::Open(archive_path_, ArchiveAccess::kWrite);
      ASSERT_EQ(opening.error, std::nullopt);
      ASSERT_TRUE(ImportLog(*opening.archive, folder_ / "a.kss").Kept());
      ASSERT_TRUE(ImportLog(*opening.archive, folder_ / "b.kss").Kept());
    }
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"))
        .setValue(QStringLiteral("tnc/record_folder"), InFolder("records"));
  }

  // Other tests read the setting too.
  void TearDown() override {
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"))
        .remove(QStringLiteral("tnc/record_folder"));
  }

  HistoryWindow* OpenHistory(Form1& form) {
    form.findChild<QAction*>(QStringLiteral("MenuViewHistory"))->trigger();
    auto* history = form.findChild<HistoryWindow*>(QStringLiteral("HistoryWindow"));
    EXPECT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    QCoreApplication::processEvents();
    return history;
  }
  template <class T>
  T* Find(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // The pass list as shown, a row of texts per pass.
  std::vector<std::vector<std::string>> PassRows(QWidget& history) {
    const QAbstractItemModel* model = Find<QTableView>(history, "HistoryPasses")->model();
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      std::vector<std::string>& texts = rows.emplace_back();
      for (int column = 0; column < model->columnCount(); ++column) {
        texts.push_back(model->index(row, column).data().toString().toStdString());
      }
    }
    return rows;
  }
  void ClickChannel(QWidget& history, int channel, Qt::KeyboardModifiers modifiers = {}) {
    auto* list = Find<QListWidget>(history, "HistoryChannels");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(list->item(channel)).center());
  }
  void ChoosePeriod(QWidget& history, const char* name) {
    auto* period = Find<QComboBox>(history, "HistoryPeriod");
    period->setCurrentIndex(period->findText(QString::fromUtf8(name)));
    QCoreApplication::processEvents();
  }
  QString Status(QWidget& history) { return Find<QLabel>(history, "HistoryStatus")->text(); }
  QString InFolder(const char* name) { return QString::fromStdString((folder_ / name).string()); }
  CommandSeams Seams() {
    return CommandSeams{
        .choose_log_files = [] { return std::optional<QStringList>(); },
        .show_message = [](const MessageRequest&) {},
        .process_pending_events = [] {},
        .start_detached = {},
        .now = [] { return std::chrono::system_clock::time_point(Utc("2017-05-08T12:00:00")); },
        .choose_chart_file = [this](const QString&) { return chart_path_; },
        .archive_path = [this] { return archive_path_; },
        .choose_csv_file = [this](const QString&) { return csv_path_; },
    };
  }

  TempFolder folder_;
  std::string archive_path_ = (folder_ / "archive.sqlite").string();
  std::optional<QString> csv_path_;
  std::optional<QString> chart_path_;
};

TEST_F(HistoryWindowTest, ListsThePassesOfThePeriodForTheChosenChannel) {
  Form1 form(Seams(), InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  using Row = std::vector<std::string>;
  EXPECT_EQ(
      PassRows(*history),
      (std::vector<Row>{{"1", "2017-05-07 08:00:00", "1:30", "4", "5.40", "9.43", "", "a.kss"},
                        {"2", "2017-05-07 09:35:00", "1:00", "3", "5.40", "9.43", "", "a.kss"},
                        {"3", "2017-05-08 10:00:00", "3:40", "12", "5.40", "9.43", "", "b.kss"}}));
  EXPECT_EQ(Status(*history),
            QStringLiteral("19 frames in 3 passes, from ") + QString::fromStdString(archive_path_));

  ClickChannel(*history, 5);  // Batt Current
  EXPECT_EQ(history->Channels(), std::vector<int>{5});
  auto* list = Find<QTableView>(*history, "HistoryPasses");
  EXPECT_EQ(list->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Min (mA)"));
  EXPECT_EQ(PassRows(*history)[0][4], "-44.44");
  EXPECT_EQ(PassRows(*history)[0][5], "1453.92");

  ClickChannel(*history, 13, Qt::ControlModifier);  // Solar Cell Volts: a second unit
  EXPECT_EQ(history->Channels(), (std::vector<int>{5, 13}));
  ClickChannel(*history, 1, Qt::ControlModifier);  // Batt Temp 1: a third unit is refused
  EXPECT_EQ(history->Channels(), (std::vector<int>{5, 13}));
  EXPECT_TRUE(Status(*history).contains(QStringLiteral("third value axis")))
      << Status(*history).toStdString();
  ClickChannel(*history, 13, Qt::ControlModifier);
  EXPECT_EQ(history->Channels(), std::vector<int>{5});

  ChoosePeriod(*history, "24 hours");
  ASSERT_EQ(PassRows(*history).size(), 1u);
  EXPECT_EQ(PassRows(*history)[0][1], "2017-05-08 10:00:00");
  ChoosePeriod(*history, "Last pass");
  ASSERT_EQ(PassRows(*history).size(), 1u);
  EXPECT_EQ(PassRows(*history)[0][3], "12");

  // The read-out under the pointer: the frame's time, its value and pass.
  auto* chart = Find<HistoryChart>(*history, "HistoryChart");
  QCoreApplication::processEvents();
  ASSERT_EQ(chart->Points().size(), 12u);
  const QPoint at(static_cast<int>(chart->xAxis->coordToPixel(chart->Points()[1].time)),
                  chart->axisRect()->center().y());
  QTest::mouseMove(chart, at);
  EXPECT_EQ(chart->ReadoutText(),
            QStringLiteral("2017-05-08 10:00:20 UTC\nBatt Current: -44.44 mA\npass 1"));
}

TEST_F(HistoryWindowTest, APassChosenThereIsLoadedIntoTheMainWindowUnderItsName) {
  Form1 form(Seams(), InFolder(""));
  form.show();
  HistoryWindow* history = OpenHistory(form);
  auto* list = Find<QTableView>(*history, "HistoryPasses");
  const QRect third = list->visualRect(list->model()->index(2, 1));
  // A double click as the user makes it: a click, then the second press.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());

  EXPECT_EQ(form.Files().CurrentFile, InFolder("records/zarvo-pass-20170508-100000.kss"));
  EXPECT_EQ(Find<QLineEdit>(form, "Text2")->text(), QStringLiteral("#1 / 12"));
  EXPECT_EQ(form.SelectedChannel(), 3);
  // Channel 0 shows the first byte, which tells the frames apart.
  for (int n = 1; n < kChannelCount; ++n) {
    EXPECT_EQ(Find<QLineEdit>(form, QString("Text1_%1").arg(n).toLatin1())->text().toStdString(),
              kTwoPayloads[0].texts[n])
        << n;
  }
  // Its reports are named after it, in the folder for recorded logs.
  QDir().mkpath(InFolder("records"));
  Find<QAction>(form, "WriteTLMFile")->trigger();
  EXPECT_TRUE(QFile::exists(InFolder("records/zarvo-pass-20170508-100000.tlm")));

  // A click on a point of the first pass loads that one.
  auto* chart = Find<HistoryChart>(*history, "HistoryChart");
  ASSERT_FALSE(chart->Points().empty());
  const QPoint at(static_cast<int>(chart->xAxis->coordToPixel(chart->Points().front().time)),
                  chart->axisRect()->center().y());
  QTest::mouseClick(chart, Qt::LeftButton, {}, at);
  EXPECT_EQ(form.Files().CurrentFile, InFolder("records/zarvo-pass-20170507-080000.kss"));
  EXPECT_EQ(Find<QLineEdit>(form, "Text2")->text(), QStringLiteral("#1 / 4"));
}

TEST_F(HistoryWindowTest, ExportsWhatIsShownAsCsvAndTheChartAsADrawing) {
  Form1 form(Seams(), InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  ClickChannel(*history, 3);
  ClickChannel(*history, 5, Qt::ControlModifier);
  ChoosePeriod(*history, "From … to (UTC)");
  auto* from = Find<QDateTimeEdit>(*history, "HistoryFrom");
  auto* to = Find<QDateTimeEdit>(*history, "HistoryTo");
  from->setDateTime(QDateTime(QDate(2017, 5, 7), QTime(8, 0, 30), Qt::UTC));
  to->setDateTime(QDateTime(QDate(2017, 5, 7), QTime(9, 35, 0), Qt::UTC));
  QTest::keyClick(to, Qt::Key_Return);
  ASSERT_EQ(PassRows(*history).size(), 2u);

  csv_path_ = InFolder("shown.csv");
  QTest::mouseClick(Find<QPushButton>(*history, "HistoryExportCsv"), Qt::LeftButton);
  EXPECT_EQ(Status(*history), *csv_path_ + QStringLiteral(" has been written"));
  // The payloads' hand-written grid texts: 5.40 V, 1453.92 mA and 9.43 V,
  // -44.44 mA; the on-board clocks are theirs too.
  EXPECT_EQ(testing::ReadAll(folder_ / "shown.csv"),
            "utc,obc_time,pass,Batt Voltage,Batt Current\n"
            "2017-05-07T08:00:30Z,2026/12/31 23:58:59,1,9.43,-44.44\n"
            "2017-05-07T08:01:00Z,2017/01/02 03:04:05,1,5.40,1453.92\n"
            "2017-05-07T08:01:30Z,2026/12/31 23:58:59,1,9.43,-44.44\n"
            "2017-05-07T09:35:00Z,2026/12/31 23:58:59,2,9.43,-44.44\n");

  chart_path_ = InFolder("shown.svg");
  QTest::mouseClick(Find<QPushButton>(*history, "HistorySaveChart"), Qt::LeftButton);
  EXPECT_EQ(Status(*history), *chart_path_ + QStringLiteral(" saved"));
  EXPECT_TRUE(testing::ReadAll(folder_ / "shown.svg").starts_with("<?xml"));
}

// With the example elements and station, the passes are the predicted ones:
// those of the period no frame was heard in are listed greyed, the chart is
// shaded where the satellite was in shadow, and the read-out and the export
// tell where it was.
TEST_F(HistoryWindowTest, WithElementsShowsMissedPassesShadowAndTheSatellitesPlace) {
  const ElementSetsRead read = ReadElementFile(ZARVO_SOURCE_DIR "/examples/sample-elements.tle");
  ASSERT_FALSE(read.error);
  const ElementSet& set = read.sets.at(0);
  {
    auto opening = Archive::Open(archive_path_, ArchiveAccess::kWrite);
    const std::vector<StoredElementSet> stored{ToStored(set)};
    ASSERT_EQ(OrbitStore(*opening.archive).AddElementSets(stored, Utc("2017-05-07T00:00:00")).value,
              1);
  }
  const std::string settings = (folder_ / "station.ini").string();
  std::ofstream(settings) << "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n";
  const GroundStation station{49.73145, 8.95564, 0};
  CommandSeams seams = Seams();
  seams.station_settings_path = [settings] { return settings; };
  Form1 form(seams, InFolder(""));
  HistoryWindow* history = OpenHistory(form);

  // The period "All" runs from the first frame to the last.
  const std::vector<SatellitePass> predicted =
      FindPasses(Sgp4(set), station, Utc("2017-05-07T08:00:00"), Utc("2017-05-08T10:03:40") + 1s);
  ASSERT_GE(predicted.size(), 4u);
  std::vector<UtcSeconds> frames;
  for (const auto& [start, count, step] : {std::tuple{"2017-05-07T08:00:00", 4, 30},
                                           {"2017-05-07T09:35:00", 3, 30},
                                           {"2017-05-08T10:00:00", 12, 20}}) {
    for (int i = 0; i < count; ++i) frames.push_back(Utc(start) + std::chrono::seconds{i * step});
  }
  const auto heard = [&frames](const SatellitePass& pass) {
    return std::ranges::any_of(frames, [&pass](UtcSeconds frame) {
      return frame >= pass.aos - 2min && frame <= pass.los + 2min;
    });
  };
  const auto missed_rows = [&](double least) {
    std::vector<std::vector<std::string>> rows;
    for (const SatellitePass& pass : predicted) {
      if (heard(pass) || pass.max_elevation_deg < least) continue;
      rows.push_back({UtcStampText(pass.aos), "0", ElevationText(pass.max_elevation_deg, ".")});
    }
    return rows;
  };
  const auto shown_missed = [&] {
    const auto* model = Find<QTableView>(*history, "HistoryPasses")->model();
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      const auto text = [&](int column) {
        return model->index(row, column).data().toString().toStdString();
      };
      if (text(HistoryPassModel::kFrames) != "0") continue;
      rows.push_back({text(HistoryPassModel::kStart), "0", text(HistoryPassModel::kElevation)});
      EXPECT_EQ(model->index(row, 0).data(Qt::ForegroundRole),
                QVariant(QPalette().brush(QPalette::Disabled, QPalette::Text)));
    }
    return rows;
  };
  const auto heard_count = std::ranges::count_if(predicted, heard);
  EXPECT_EQ(shown_missed(), missed_rows(0));
  EXPECT_TRUE(Status(*history).endsWith(
      QStringLiteral("; %1 of %2 passes heard").arg(heard_count).arg(predicted.size())))
      << Status(*history).toStdString();

  auto* least = Find<QSpinBox>(*history, "HistoryMinElevation");
  least->setValue(45);
  EXPECT_EQ(shown_missed(), missed_rows(45));
  const auto high = std::ranges::count_if(
      predicted, [](const SatellitePass& pass) { return pass.max_elevation_deg >= 45; });
  const auto heard_high = std::ranges::count_if(predicted, [&](const SatellitePass& pass) {
    return pass.max_elevation_deg >= 45 && heard(pass);
  });
  EXPECT_TRUE(Status(*history).endsWith(
      QStringLiteral("; %1 of %2 passes above 45° heard").arg(heard_high).arg(high)))
      << Status(*history).toStdString();

  // The shading is the tracker's shadow, to the second.
  auto* chart = Find<HistoryChart>(*history, "HistoryChart");
  const SatelliteTracker tracker(set, station);
  const auto sunlit = [&tracker](double seconds) {
    return tracker.StateAt(UtcSeconds{std::chrono::seconds{std::llround(seconds)}}).state.sunlit;
  };
  ASSERT_FALSE(chart->Shadows().empty());
  for (const KeySpan& shadow : chart->Shadows()) {
    EXPECT_FALSE(sunlit(shadow.from));
    EXPECT_TRUE(sunlit(shadow.from - 1) || shadow.from <= chart->View().from);
    EXPECT_FALSE(sunlit(shadow.to - 1));
  }

  // The read-out tells the satellite's place at the point.
  QCoreApplication::processEvents();
  ASSERT_FALSE(chart->Points().empty());
  const HistoryPoint& point = chart->Points().front();
  QTest::mouseMove(chart, QPoint(static_cast<int>(chart->xAxis->coordToPixel(point.time)),
                                 chart->axisRect()->center().y()));
  const SatelliteState state = tracker.StateAt(point.first).state;
  EXPECT_TRUE(chart->ReadoutText().endsWith(
      QString::fromStdString("\n" + SatelliteSkyText(state.look.elevation_deg, state.sunlit, "."))))
      << chart->ReadoutText().toStdString();

  csv_path_ = InFolder("shown.csv");
  QTest::mouseClick(Find<QPushButton>(*history, "HistoryExportCsv"), Qt::LeftButton);
  const std::string csv = testing::ReadAll(folder_ / "shown.csv");
  EXPECT_TRUE(csv.substr(0, csv.find('\n')).ends_with(",elevation,sunlit")) << csv;

  // The last pass is one pass of the rule, however the gaps fall.
  ChoosePeriod(*history, "Last pass");
  const auto last = PassRows(*history);
  EXPECT_EQ(std::ranges::count_if(
                last, [](const auto& row) { return row[HistoryPassModel::kFrames] != "0"; }),
            1);
}

TEST_F(HistoryWindowTest, SaysWhenItsArchiveCannotBeRead) {
  struct Row {
    const char* name;
    std::string path;
    const char* want_reason;
  };
  std::ofstream(folder_ / "notes.txt") << "no database\n";
  const Row rows[] = {
      {"no archive yet", (folder_ / "none.sqlite").string(), "there is no archive there yet"},
      {"no database", (folder_ / "notes.txt").string(), "it is not a database"},
  };
  for (const Row& row : rows) {
    archive_path_ = row.path;
    Form1 form(Seams(), InFolder(""));
    HistoryWindow* history = OpenHistory(form);
    EXPECT_TRUE(Status(*history).startsWith(QString::fromStdString(row.path))) << row.name;
    EXPECT_TRUE(Status(*history).contains(QString::fromLatin1(row.want_reason)))
        << row.name << ": " << Status(*history).toStdString();
    EXPECT_TRUE(PassRows(*history).empty()) << row.name;
    ChoosePeriod(*history, "Last pass");  // nothing to read, and nothing breaks
    QTest::mouseClick(Find<QPushButton>(*history, "HistoryExportCsv"), Qt::LeftButton);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none.sqlite"));
}

}  // namespace
}  // namespace zarvo
