#include "ui/history_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <filesystem>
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
#include "support/month_of_passes.h"
#include "support/two_payloads.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/history_chart.h"
#include "ui/history_pass_model.h"

namespace zarvo {
namespace {

using testing::Find;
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
    QSettings settings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"));
    settings.remove(QStringLiteral("tnc/record_folder"));
    settings.remove(QStringLiteral("history"));
  }

  // The archive of the window becomes one of a month of passes.
  void ArchiveAMonthOfPasses() {
    archive_path_ = (folder_ / "month.sqlite").string();
    auto opening = Archive::Open(archive_path_, ArchiveAccess::kWrite);
    ASSERT_EQ(opening.error, std::nullopt);
    for (const auto& log : testing::WriteMonthOfPasses(folder_.path())) {
      ASSERT_TRUE(ImportLog(*opening.archive, log).Kept()) << log;
    }
  }

  HistoryWindow* OpenHistory(Form1& form) {
    form.findChild<QAction*>(QStringLiteral("MenuViewHistory"))->trigger();
    auto* history = form.findChild<HistoryWindow*>(QStringLiteral("HistoryWindow"));
    EXPECT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    QCoreApplication::processEvents();
    return history;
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
  // Typed over what the box shows, then Return.
  void Type(QLineEdit* box, const char* text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Return);
  }
  void ChoosePeriod(QWidget& history, const char* name) {
    auto* period = Find<QComboBox>(history, "HistoryPeriod");
    period->setCurrentIndex(period->findText(QString::fromUtf8(name)));
    QCoreApplication::processEvents();
  }
  QString Status(QWidget& history) { return Find<QLabel>(history, "HistoryStatus")->text(); }
  QString InFolder(const char* name) { return QString::fromStdString((folder_ / name).string()); }
  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.now = [] { return std::chrono::system_clock::time_point(Utc("2017-05-08T12:00:00")); };
    seams.choose_chart_file = [this](const QString&) { return chart_path_; };
    seams.archive_path = [this] { return archive_path_; };
    seams.choose_csv_file = [this](const QString&) { return csv_path_; };
    return seams;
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

// A month drawn after channels were added and taken off, a zoom and a double
// click is the month drawn at once, and no pass is left undrawn: each point
// lies on a stroke of the first channel's line.
TEST_F(HistoryWindowTest, AMonthDrawsTheSameWhateverLedToIt) {
  ASSERT_NO_FATAL_FAILURE(ArchiveAMonthOfPasses());
  Form1 form(Seams(), InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  history->resize(1100, 720);
  auto* chart = Find<HistoryChart>(*history, "HistoryChart");
  const auto settle = [&] {
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->Reading(); }));
    chart->replot();
    QCoreApplication::processEvents();
  };
  ChoosePeriod(*history, "From … to (UTC)");
  Type(Find<QLineEdit>(*history, "HistoryFrom"), "2026-11-01 00:00:00");
  Type(Find<QLineEdit>(*history, "HistoryTo"), "2026-11-30 23:59:59");
  ClickChannel(*history, 3);
  settle();
  const std::vector<HistoryPoint> want = chart->Points();
  ASSERT_GT(want.size(), 100u);

  ClickChannel(*history, 5, Qt::ControlModifier);
  settle();
  ClickChannel(*history, 13, Qt::ControlModifier);
  settle();
  const QPoint middle = chart->axisRect()->center();
  QWheelEvent wheel(middle, chart->mapToGlobal(middle), {}, {0, 360}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(chart, &wheel);
  settle();
  // The pass list follows: at its top the first pass in view.
  auto* list = Find<QTableView>(*history, "HistoryPasses");
  const int top = list->rowAt(0);
  const auto start_of = [&](int row) {
    const QString text = list->model()->index(row, 1).data().toString();
    return static_cast<double>(Utc(text.toLatin1().constData()).time_since_epoch().count());
  };
  ASSERT_GT(top, 0);
  EXPECT_LE(start_of(top), chart->View().to);
  EXPECT_LT(start_of(top - 1), chart->View().from);
  QTest::mouseDClick(chart, Qt::LeftButton, {}, middle);
  settle();
  ClickChannel(*history, 3);
  settle();

  const std::vector<HistoryPoint>& got = chart->Points();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].time, want[i].time) << "point " << i;
    ASSERT_EQ(got[i].values[0].min, want[i].values[0].min) << "point " << i;
    ASSERT_EQ(got[i].values[0].max, want[i].values[0].max) << "point " << i;
  }
  // The strokes of the mean line: runs of two or more keys with values.
  std::vector<std::pair<double, double>> strokes;
  double stroke_from = 0;
  int run = 0;
  const QSharedPointer<QCPGraphDataContainer> line = chart->graph(2)->data();
  for (auto data = line->constBegin(); data != line->constEnd(); ++data) {
    if (std::isnan(data->value)) {
      run = 0;
      continue;
    }
    if (run++ == 0) stroke_from = data->key;
    if (run >= 2) {
      if (run == 2) strokes.emplace_back(stroke_from, data->key);
      strokes.back().second = data->key;
    }
  }
  for (const HistoryPoint& point : got) {
    EXPECT_TRUE(std::ranges::any_of(strokes,
                                    [&](const auto& stroke) {
                                      return stroke.first <= point.time &&
                                             point.time <= stroke.second;
                                    }))
        << "a point at " << UtcStampText(point.first) << " is drawn as no stroke";
  }
}

// A view with more frames than a step should wait for is read on the
// reader's thread: a wheel step in shows them once read, the frames a
// reading straight from the archive gives. Frames another program archives
// meanwhile are shown at the next step, not what was read before them. The
// reader ends with a close and begins again with the window; a long pass's
// sources are read there too; a read that fails is told.
TEST_F(HistoryWindowTest, AZoomStepShowsTheFramesReadOnTheReadersThread) {
  ASSERT_NO_FATAL_FAILURE(ArchiveAMonthOfPasses());
  Form1 form(Seams(), InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  auto* chart = Find<HistoryChart>(*history, "HistoryChart");
  ChoosePeriod(*history, "All");
  ClickChannel(*history, 3);
  // As the chart's points would be drawn from the archive read at once.
  const auto read_at_once = [&] {
    const auto archive = Archive::Open(archive_path_, ArchiveAccess::kRead).archive;
    auto data = HistoryData::Read(*archive, {});
    const auto samples = data.value.SamplesFor(*archive, {3}, chart->View(), chart->Columns());
    return HistoryPoints(samples.value, chart->View(), chart->Columns());
  };
  const auto shows = [&](const std::vector<HistoryPoint>& want) {
    return QTest::qWaitFor([&] {
      const std::vector<HistoryPoint>& got = chart->Points();
      return !history->Reading() && got.size() == want.size() &&
             std::ranges::equal(got, want, [](const HistoryPoint& a, const HistoryPoint& b) {
               return a.time == b.time && a.frames == b.frames &&
                      a.values[0].min == b.values[0].min && a.values[0].max == b.values[0].max;
             });
    });
  };
  const QPoint middle = chart->axisRect()->center();
  const auto wheel = [&](int steps) {
    QWheelEvent event(middle, chart->mapToGlobal(middle), {}, {0, 120 * steps}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &event);
  };
  wheel(1);
  EXPECT_TRUE(shows(read_at_once()));

  // Frames of a pass in the middle of the month, archived by another program.
  KissLogBuilder more;
  int tag = 200;
  AddPass(more, "2026-11-15T12:00:00", 40, 20, 0, tag);
  more.WriteTo(folder_ / "more.kss");
  {
    auto opening = Archive::Open(archive_path_, ArchiveAccess::kWrite);
    ASSERT_EQ(opening.error, std::nullopt);
    ASSERT_TRUE(ImportLog(*opening.archive, folder_ / "more.kss").Kept());
  }
  wheel(-1);
  EXPECT_TRUE(shows(read_at_once())) << "the view read before the archive changed";
  wheel(1);
  EXPECT_TRUE(shows(read_at_once()));

  // Closed, perhaps in the middle of a read, and opened again.
  wheel(1);
  history->close();
  EXPECT_FALSE(history->Reading());
  EXPECT_EQ(OpenHistory(form), history);
  EXPECT_TRUE(shows(read_at_once()));

  // A long pass's sources are read on the thread and shown once read.
  KissLogBuilder longer;
  AddPass(longer, "2026-10-31T12:00:00", 210, 10, 0, tag);  // tags not yet used
  longer.WriteTo(folder_ / "long.kss");
  {
    auto opening = Archive::Open(archive_path_, ArchiveAccess::kWrite);
    ASSERT_EQ(opening.error, std::nullopt);
    ASSERT_TRUE(ImportLog(*opening.archive, folder_ / "long.kss").Kept());
  }
  history->Refresh();
  ASSERT_EQ(PassRows(*history)[0][3], "210");
  EXPECT_TRUE(QTest::qWaitFor([&] { return PassRows(*history)[0][7] == "long.kss"; }));

  // A read that fails says why; the chart shows what it has.
  std::filesystem::rename(archive_path_, archive_path_ + ".away");
  wheel(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !history->Reading(); }));
  EXPECT_TRUE(Status(*history).contains(QStringLiteral("no archive there")))
      << Status(*history).toStdString();
  EXPECT_FALSE(chart->Points().empty());
}

// A time typed into From or To is read whole, whatever the box showed
// before; the boxes show the times of the period chosen; the period and the
// channels are there again when History is next opened.
TEST_F(HistoryWindowTest, TypedTimesAreReadWholeAndThePeriodIsRemembered) {
  const auto text_of = [this](QWidget& history, const char* name) {
    return Find<QLineEdit>(history, name)->text().toStdString();
  };
  {
    Form1 form(Seams(), InFolder(""));
    HistoryWindow* history = OpenHistory(form);
    ChoosePeriod(*history, "30 days");
    EXPECT_EQ(text_of(*history, "HistoryFrom"), "2017-04-08 12:00:00");
    EXPECT_EQ(text_of(*history, "HistoryTo"), "2017-05-08 12:00:00");
    ChoosePeriod(*history, "All");
    EXPECT_EQ(text_of(*history, "HistoryFrom"), "2017-05-07 08:00:00");
    EXPECT_EQ(text_of(*history, "HistoryTo"), "2017-05-08 10:03:40");

    ChoosePeriod(*history, "From … to (UTC)");
    const std::pair<const char*, const char*> typed[] = {
        {"2017-05-07 00:00:00", "2017-05-07 23:59:59"},
        {"2017-05-07 09:35:00", "2017-05-08 10:00:00"},
    };
    for (const auto& [from, to] : typed) {
      Type(Find<QLineEdit>(*history, "HistoryFrom"), from);
      Type(Find<QLineEdit>(*history, "HistoryTo"), to);
      EXPECT_EQ(text_of(*history, "HistoryFrom"), from);
      EXPECT_EQ(text_of(*history, "HistoryTo"), to);
    }
    EXPECT_EQ(PassRows(*history).size(), 2u) << "09:35 and the next day's at 10:00";
    Type(Find<QLineEdit>(*history, "HistoryTo"), "2017-05-08 25:00:00");
    EXPECT_EQ(
        Status(*history),
        QStringLiteral("\"2017-05-08 25:00:00\" is no time: write YYYY-MM-DD HH:MM:SS (UTC)"));
    EXPECT_EQ(PassRows(*history).size(), 2u) << "the period as it was";
    Type(Find<QLineEdit>(*history, "HistoryTo"), "2017-05-08 10:00:00");
    ClickChannel(*history, 5);
    ClickChannel(*history, 13, Qt::ControlModifier);
  }
  Form1 form(Seams(), InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  EXPECT_EQ(Find<QComboBox>(*history, "HistoryPeriod")->currentText(),
            QStringLiteral("From … to (UTC)"));
  EXPECT_EQ(text_of(*history, "HistoryFrom"), "2017-05-07 09:35:00");
  EXPECT_EQ(text_of(*history, "HistoryTo"), "2017-05-08 10:00:00");
  EXPECT_EQ(history->Channels(), (std::vector<int>{5, 13}));
  EXPECT_EQ(PassRows(*history).size(), 2u);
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

TEST_F(HistoryWindowTest, RemovesAPassFromTheArchiveOnceTheUserSaysYes) {
  CommandSeams seams = Seams();
  std::vector<MessageRequest> asked;
  bool answer = false;
  seams.ask_yes_no = [&](const MessageRequest& question) {
    asked.push_back(question);
    return answer;
  };
  Form1 form(seams, InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  auto* remove = Find<QPushButton>(*history, "HistoryRemovePass");
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Status(*history), QStringLiteral("Choose the pass to remove in the list first."));

  auto* list = Find<QTableView>(*history, "HistoryPasses");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 1)).center());
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  const std::string what =
      "4 receptions of 2017-05-07T08:00:00Z to 2017-05-07T08:01:30Z, read from " +
      (folder_ / "a.kss").string() + ", and the 4 frames they leave without a reception";
  EXPECT_EQ(asked[0].text.toStdString(), "Remove from the archive " + what +
                                             "?\n\nOnly a log that holds them brings them back.");
  EXPECT_EQ(asked[0].title, QStringLiteral("Remove from archive"));
  EXPECT_EQ(asked[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(PassRows(*history).size(), 3u) << "No takes nothing out";

  // The list's context menu does the same.
  answer = true;
  Find<QAction>(*list, "HistoryRemovePassAction")->trigger();
  EXPECT_EQ(asked.size(), 2u);
  const auto rows = PassRows(*history);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "2017-05-07 09:35:00");
  EXPECT_EQ(Status(*history),
            QStringLiteral("Removed from the archive: the pass of 2017-05-07 08:00:00 UTC, 4 "
                           "receptions and 4 frames."));
  const ArchiveOpening reading = Archive::Open(archive_path_, ArchiveAccess::kRead);
  ASSERT_EQ(reading.error, std::nullopt);
  EXPECT_EQ(reading.archive->Counts().value.frames, 15);
}

TEST_F(HistoryWindowTest, ExportsWhatIsShownAsCsvAndTheChartAsADrawing) {
  CommandSeams seams = Seams();
  std::ofstream(folder_ / "station.ini") << "[station]\ncallsign = DL0ZRV\n";
  seams.station_settings_path = [this] { return (folder_ / "station.ini").string(); };
  Form1 form(seams, InFolder(""));
  HistoryWindow* history = OpenHistory(form);
  ClickChannel(*history, 3);
  ClickChannel(*history, 5, Qt::ControlModifier);
  ChoosePeriod(*history, "From … to (UTC)");
  Type(Find<QLineEdit>(*history, "HistoryFrom"), "2017-05-07 08:00:30");
  Type(Find<QLineEdit>(*history, "HistoryTo"), "2017-05-07 09:35:00");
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
  const std::string svg = testing::ReadAll(folder_ / "shown.svg");
  EXPECT_TRUE(svg.starts_with("<?xml"));
  // Headed with what it shows, and whose it is.
  const std::string heading =
      "Batt Voltage (V), Batt Current (mA) \u00B7 2017-05-07 08:00:30 to 2017-05-07 09:35:00 UTC "
      "\u00B7 station DL0ZRV";
  EXPECT_NE(svg.find("<title>" + heading + "</title>"), std::string::npos) << svg.substr(0, 600);
  EXPECT_NE(svg.find(">" + heading + "</text>"), std::string::npos) << "drawn over the chart";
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
      QString::fromStdString(std::string("\n").append(
          SatelliteSkyText(state.look.elevation_deg, state.sunlit, ".")))))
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
