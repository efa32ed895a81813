// Health limits in the window: the grid's boxes, the chart, the list of
// channels out of limits, and the news of live reception.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "limits/limits_check.h"
#include "limits/limits_file.h"
#include "support/battery_frame.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/limits_window.h"
#include "ui/trend_chart.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

using testing::FakeKissServer;
using testing::BatteryFrame;
using testing::KissLogBuilder;
using testing::TempFolder;

// Index of the battery voltage channel; the helpers build the object names Text1_<n> and
// Option1_<n> from it to find that channel's value box and radio button.
constexpr int kBattVoltage = testing::kBattVoltageChannel;
// Upper bound in milliseconds for each QTest::qWaitFor. A wait ends as soon as its condition
// holds, so this only limits how long a failing test hangs.
constexpr int kWaitMs = 5000;

// Battery bytes 136 to 139 show 5.88, 5.92, 5.97 and 6.01 V: the first three
// below red_low. With persistence 2 frames 2 and 3 are red, frame 1 not yet.
constexpr char kLimits[] = "[Batt Voltage]\nred_low = 6.0\npersistence = 2\n";

// Builds a Form1 whose dialogs, clock and file paths come from seams that read this fixture's
// fields, so each test decides which log is opened, which TNC address is used and what time it is.
// form_ stays null until Start runs, so every helper that finds a widget needs Start first.
class Form1LimitsTest : public ::testing::Test {
 protected:
  // limits.ini is written before the window is built, so the window reads these limits when it is
  // constructed rather than on a later reload.
  void Start(const std::string& limits_text) {
    std::ofstream(folder_ / "limits.ini") << limits_text;
    CommandSeams seams = testing::QuietSeams();
    // The lambda reads chosen_ at the moment the Open action asks, so OpenPass can set the file
    // just before it triggers the menu.
    seams.choose_log_files = [this]() { return chosen_; };
    seams.choose_tnc = [this]() {
      return ListenRequest{.tcp_address = tnc_.Address(),
                           .record_folder = QString::fromStdString(folder_.path().string())};
    };
    // The window's clock is now_, so a test moves time by adding to now_ instead of waiting in
    // real time.
    seams.now = [this]() { return now_; };
    seams.limits_path = [this]() { return (folder_ / "limits.ini").string(); };
    // The stale-time question answers 1 minute whatever current value is passed in.
    seams.ask_stale_minutes = [](int) { return std::optional<int>(1); };
    form_ = std::make_unique<Form1>(std::move(seams), testing::FolderText(folder_));
    // Shown so that widget sizes, visibility and grab() renderings are those of a window on
    // screen.
    form_->show();
  }
  void TearDown() override {
    // The stale setting outlives the window, as it does for the user.
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder")).clear();
  }
  void OpenPass() {
    // Four frames starting at battery byte 136, the frames the note on kLimits describes.
    KissLogBuilder().Pass(4, 136).WriteTo(folder_ / "pass.kss");
    chosen_ = QStringList{QString::fromStdString((folder_ / "pass.kss").string())};
    Find<QAction>("MenuFileOpen")->trigger();
    // Without this, the chart's marks and limit lines would not yet be there for the assertions.
    QCoreApplication::processEvents();  // the chart's queued replot
  }

  template <class T>
  T* Find(const QString& name) {
    // Looks the widget up by object name among the window's children; needs form_ to exist.
    return testing::Find<T>(*form_, name);
  }
  QLineEdit* Value(int channel) { return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(channel)); }
  QString Status() { return Find<QLineEdit>("Text4")->toolTip(); }  // the whole text
  QString Reception() { return Find<QLabel>("ReceptionState")->text(); }
  QString LimitNews() { return Find<QLabel>("LimitNews")->text(); }
  TrendChart* Chart() { return Find<TrendChart>("MSChart1"); }
  // The selector's values are frame numbers counted from 1, as the cases for frames 1 to 4 use.
  void ShowFrame(int frame_number) { Find<QScrollBar>("HScroll1")->setValue(frame_number); }
  // Selects a channel by clicking its radio button, then runs pending events so the repaint and
  // replot it causes finish before the caller checks colours or chart data.
  void Click(int channel) {
    QTest::mouseClick(Find<QRadioButton>(QStringLiteral("Option1_%1").arg(channel)),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // The colour just inside a box's left edge, where the selection's frame lies.
  QColor InsideEdge(QLineEdit* box) {
    // grab() renders the box to a pixmap, so the sample is the colour actually drawn, not only the
    // palette entry; it is taken at half the box's height.
    return box->grab().toImage().pixelColor(2, box->height() / 2);
  }

  // Holds limits.ini, the pass log and the logs recorded while listening.
  TempFolder folder_;
  // The fake TNC that the Listen action connects to, at the address choose_tnc hands back.
  FakeKissServer tnc_;
  // What the Open dialog seam returns; set by OpenPass before each open.
  std::optional<QStringList> chosen_;
  // A fixed instant, so the clock times in limit news and reception lines are the same on every
  // run.
  std::chrono::system_clock::time_point now_ = [] {
    using namespace std::chrono;
    return sys_days{year{2026} / 12 / 13} + hours{6} + minutes{12} + seconds{4};
  }();
  // Declared last, so it is destroyed first, before the server and folder that its seams refer to.
  std::unique_ptr<Form1> form_;
};

// Walks the four frames of the pass and checks the battery box against persistence 2, then checks
// that the selection frame and the red background are drawn together.
TEST_F(Form1LimitsTest, ARedValueColoursItsBoxAndNamesTheLimitWithTheHighlightStillSeen) {
  Start(kLimits);
  OpenPass();
  QLineEdit* battery = Value(kBattVoltage);
  const QColor red = ToQColor(kRedLimitBackground);
  struct Case {
    int frame;
    QColor background;
    QString tooltip;
  };
  // Frame 1 is the first low value, one short of the 2 that persistence asks, so it keeps the
  // selected background and an empty tooltip; frames 2 and 3 are red; frame 4 is back at or above
  // red_low.
  const Case cases[] = {
      {1, kSelectedValueBackground, ""},  // below red_low, but not for 2 frames yet
      {2, red, "below red_low 6.00"},
      {3, red, "below red_low 6.00"},
      {4, kSelectedValueBackground, ""},
  };
  for (const Case& row : cases) {
    ShowFrame(row.frame);
    // The message names the frame so a failing row can be told from the others.
    EXPECT_EQ(battery->palette().color(QPalette::Base), row.background) << "frame " << row.frame;
    EXPECT_EQ(battery->toolTip(), row.tooltip) << "frame " << row.frame;
  }

  ShowFrame(2);
  // A red box draws its text in the limit text colour rather than the default.
  EXPECT_EQ(battery->palette().color(QPalette::Text), ToQColor(kLimitText));
  // Selected, the red box is framed in the selection's colour; not once another is.
  EXPECT_EQ(InsideEdge(battery), kSelectedValueBackground);
  // Selecting channel 5 takes the selection from the battery box: it is then red through to its
  // edge, while channel 5 takes the selected background.
  Click(5);
  EXPECT_EQ(InsideEdge(battery), red);
  EXPECT_EQ(battery->palette().color(QPalette::Base), red);
  EXPECT_EQ(Value(5)->palette().color(QPalette::Base), kSelectedValueBackground);
}

// The chart draws a line at each limit of the selected channel and marks the out-of-limit rows, in
// bars or in points depending on the chart's style.
TEST_F(Form1LimitsTest, ChartDrawsTheLimitAndTheRowsOutOfLimitsInTheirColour) {
  Start(kLimits);
  OpenPass();
  // Collects each child item named LimitLine as its y position and pen colour.
  const auto limit_lines = [this] {
    std::vector<std::pair<double, QColor>> lines;
    for (auto* line : Chart()->findChildren<QCPItemStraightLine*>("LimitLine")) {
      lines.emplace_back(line->point1->coords().y(), line->pen().color());
    }
    return lines;
  };
  // Reads the x keys of a bars series; the keys are frame numbers.
  const auto keys = [](QCPAbstractPlottable1D<QCPBarsData>* marks) {
    std::vector<double> got;
    for (int i = 0; i < marks->dataCount(); ++i) got.push_back(marks->dataMainKey(i));
    return got;
  };
  // kLimits sets only red_low, so there is exactly one line, at 6.0, in the red line colour.
  EXPECT_EQ(limit_lines(),
            (std::vector<std::pair<double, QColor>>{{6.0, ToQColor(kRedLimitLine)}}));
  auto* red_bars = Chart()->findChild<QCPBars*>("redLimitBars");
  ASSERT_NE(red_bars, nullptr);
  // Frames 2 and 3, the same two that persistence turned red in the boxes.
  EXPECT_EQ(keys(red_bars), (std::vector<double>{2, 3}));
  EXPECT_EQ(red_bars->brush().color(), ToQColor(kRedLimitBackground));

  // Once the chart draws a line, the red marks move from the bars to the point graph: two points
  // starting at frame 2, and the bars empty.
  QTest::mouseClick(Find<QCheckBox>("Check1"), Qt::LeftButton);  // a line
  auto* red_points = Chart()->findChild<QCPGraph*>("redLimitPoints");
  ASSERT_NE(red_points, nullptr);
  EXPECT_EQ(red_points->dataCount(), 2);
  EXPECT_EQ(red_points->dataMainKey(0), 2);
  EXPECT_EQ(red_bars->dataCount(), 0);

  // kLimits gives channel 5 no limits, so the limit line and the red points both clear.
  Click(5);  // no limits
  EXPECT_TRUE(limit_lines().empty());
  EXPECT_EQ(red_points->dataCount(), 0);
}

TEST_F(Form1LimitsTest, ARefusedLimitsFileLeavesTheWindowWithoutLimitsAndSaysSo) {
  Start("[Batt Voltage]\nred_low = 6.0\nred_high = 5\n");
  const std::string want = (folder_ / "limits.ini").string() +
                           " line 3: red_low 6.0 is above red_high 5; running without limits";
  EXPECT_EQ(Status().toStdString(), want);
  EXPECT_FALSE(form_->Limits().Any());
  OpenPass();
  // A load appends its own message after " | ", keeping the refusal as the prefix so it is still
  // read.
  EXPECT_TRUE(Status().startsWith(QString::fromStdString(want) + " | ")) << "not hidden by a load";
  ShowFrame(2);
  // Frame 2 would be red under kLimits, but no limits are in force, so the box keeps the selected
  // background.
  EXPECT_EQ(Value(kBattVoltage)->palette().color(QPalette::Base), kSelectedValueBackground);
  Find<QAction>("MnuLimits")->trigger();
  // The Limits window tells the refusal in its heading and lists no channels.
  EXPECT_TRUE(Find<QLabel>("LimitsHeading")->text().contains("The window runs without limits"));
  EXPECT_EQ(Find<QTreeWidget>("LimitsList")->topLevelItemCount(), 0);
  EXPECT_FALSE(Status().contains("running without limits")) << "told in the list from now on";
}

// The Limits list has one row per limited channel for the frame shown: its name, its state in that
// frame, and how many frames of the load were out.
TEST_F(Form1LimitsTest, LimitsListNamesTheShownFramesChannelsAndTheirFramesInTheLoad) {
  Start(kLimits);
  OpenPass();
  ShowFrame(2);
  Find<QAction>("MnuLimits")->trigger();
  auto* list = Find<QTreeWidget>("LimitsList");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = list->topLevelItem(0);
  EXPECT_EQ(row->text(0), "Batt Voltage");
  EXPECT_EQ(row->text(1), "red: below red_low 6.00");
  // Frames 2 and 3 are red, hence 2 of the 4 frames in the load.
  EXPECT_EQ(row->text(2), "2 of 4 (red)");
  EXPECT_TRUE(Find<QLabel>("LimitsHeading")->text().contains("Frame 2 of 4."));

  ShowFrame(4);  // the list follows the frame shown
  EXPECT_EQ(list->topLevelItem(0)->text(1), "within limits");
}

// A crossing seen in a received packet goes into LimitNews and puts a warning sign before the
// title until the user selects that channel.
TEST_F(Form1LimitsTest, LiveCrossingIsHeldInTheStatusAndMarkedInTheTitleUntilSeen) {
  // No persistence here, so a single low value is red at once.
  Start("[Batt Voltage]\nred_low = 6.0\n");
  Find<QAction>("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  // Waits for the counter box Text2, which reads "#shown / received", to show the given text.
  const auto wait_for_counter = [this](const QString& text) {
    return QTest::qWaitFor([&] { return Find<QLineEdit>("Text2")->text() == text; }, kWaitMs);
  };
  tnc_.Send(BatteryFrame(160));
  ASSERT_TRUE(wait_for_counter("#1 / 1"));
  // The first packet brings no crossing, so the title has no warning sign.
  EXPECT_FALSE(form_->windowTitle().startsWith(QStringLiteral("\u26A0")));

  tnc_.Send(BatteryFrame(137));
  ASSERT_TRUE(wait_for_counter("#2 / 2"));
  // The time is now_ in UTC, because the clock seam returns the fixed instant.
  const QString crossing = "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC";
  EXPECT_EQ(LimitNews(), crossing);
  EXPECT_TRUE(form_->windowTitle().startsWith(QStringLiteral("\u26A0 ZARVO")));

  // The next packet's news has a line of its own; the crossing stays until
  // the user has seen it.
  tnc_.Send(BatteryFrame(137));
  ASSERT_TRUE(wait_for_counter("#3 / 3"));
  EXPECT_EQ(LimitNews(), crossing);
  // "0 s ago" because now_ has not moved since the packet came.
  EXPECT_TRUE(Reception().contains("3 packets, the last at 2026-12-13 06:12:04 UTC, 0 s ago"))
      << Reception().toStdString();

  // Selecting the battery channel counts as seeing the crossing: the news clears and the title
  // loses its sign.
  Click(kBattVoltage);
  EXPECT_EQ(LimitNews(), "");
  EXPECT_FALSE(form_->windowTitle().startsWith(QStringLiteral("\u26A0")));
  // Stops the connection while the fake server is still alive.
  Find<QAction>("MenuFileStopListening")->trigger();
}

// Past 1000 frames, with the limit news held, the reception's state and the
// news each keep a line of their own, read whole at the window's size.
TEST_F(Form1LimitsTest, ReceptionAndLimitNewsAreBothReadWholeBelowTheWindow) {
  // No persistence, so the one low frame at the end is red at once.
  Start("[Batt Voltage]\nred_low = 6.0\n");
  // Kept to check that the wrapped lines do not make the window wider.
  const QSize window_size = form_->size();
  Find<QAction>("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  QByteArray packets;
  // 1204 packets that raise no crossing, then one low packet, so the crossing is in frame 1205,
  // past the 1000 frames the table keeps.
  for (int n = 1; n < 1205; ++n) packets += BatteryFrame(160);
  packets += BatteryFrame(137);
  // All 1205 frames go out in one Send call.
  tnc_.Send(packets);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Find<QLineEdit>("Text2")->text() == QStringLiteral("#1205 / 1205"); }, kWaitMs));
  const QString crossing = "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC";
  EXPECT_EQ(LimitNews(), crossing);
  EXPECT_TRUE(Reception().contains("1205 packets, the last at 2026-12-13 06:12:04 UTC"))
      << Reception().toStdString();
  QCoreApplication::processEvents();  // the window fits the lines

  // Each label must be visible, free of the ellipsis that elided text would show, tall enough for
  // its wrapped text at its width, and inside the window's rectangle.
  EXPECT_EQ(form_->width(), window_size.width()) << "the lines wrap, the window keeps its width";
  for (const char* name : {"ReceptionState", "LimitNews"}) {
    auto* line = Find<QLabel>(name);
    EXPECT_TRUE(line->isVisible()) << name;
    EXPECT_FALSE(line->text().contains(QStringLiteral("\u2026"))) << name;
    EXPECT_GE(line->height(), line->heightForWidth(line->width())) << name << ": every line shown";
    const QRect in_window(line->mapTo(form_.get(), QPoint(0, 0)), line->size());
    EXPECT_TRUE(form_->rect().contains(in_window)) << name;
  }
  // The two labels carry distinct accessible names.
  EXPECT_EQ(Find<QLabel>("ReceptionState")->accessibleName(), "Reception state");
  EXPECT_EQ(Find<QLabel>("LimitNews")->accessibleName(), "Limit news");
  Find<QAction>("MenuFileStopListening")->trigger();
}

// The limits file is followed: mended, as editors save it by a rename over
// the file, it takes over without a restart; refused again (File → Reload
// limits), the limits read before hold and both are told.
TEST_F(Form1LimitsTest, AMendedLimitsFileTakesOverWithoutARestart) {
  // red_high below red_low, the file refused at start.
  const std::string refused = "[Batt Voltage]\nred_low = 6.0\nred_high = 5\n";
  Start(refused);
  OpenPass();
  Find<QAction>("MnuLimits")->trigger();
  const auto heading = [this] { return Find<QLabel>("LimitsHeading")->text(); };
  EXPECT_TRUE(heading().contains("The window runs without limits")) << heading().toStdString();
  // Writes a new file and renames it over limits.ini, so the window has to notice that the file
  // was replaced, not only written to.
  const auto save = [this](const std::string& text) {
    std::ofstream(folder_ / "limits.new") << text;
    std::filesystem::rename(folder_ / "limits.new", folder_ / "limits.ini");
  };

  save(kLimits);
  // The new limits arrive asynchronously, so the test waits until the window has any.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Limits().Any(); }, kWaitMs));
  const QString path = QString::fromStdString((folder_ / "limits.ini").string());
  EXPECT_TRUE(Status().contains("Limits read anew from " + path)) << Status().toStdString();
  ShowFrame(2);
  // Under the mended kLimits, frame 2 is red again.
  EXPECT_EQ(Value(kBattVoltage)->palette().color(QPalette::Base), ToQColor(kRedLimitBackground));
  EXPECT_TRUE(heading().startsWith("Limits from " + path)) << heading().toStdString();
  ASSERT_EQ(Find<QTreeWidget>("LimitsList")->topLevelItemCount(), 1);

  save(refused);
  Find<QAction>("MenuFileReloadLimits")->trigger();
  EXPECT_TRUE(Status().startsWith(
      path + " line 3: red_low 6.0 is above red_high 5; the limits read before hold"))
      << Status().toStdString();
  EXPECT_TRUE(heading().contains("The limits read before hold")) << heading().toStdString();
  EXPECT_EQ(Value(kBattVoltage)->palette().color(QPalette::Base), ToQColor(kRedLimitBackground));
}

// With stale set to 1 minute, 61 s of silence makes the reception line say stale and the battery
// value grey with a tooltip; the next packet restores the earlier text colour and empties the
// tooltip.
TEST_F(Form1LimitsTest, ValuesGreyAsStaleAfterTheSilenceTheUserSetsUntilTheNextPacket) {
  Start(kLimits);
  Find<QAction>("MenuFileStaleAfter")->trigger();  // the seam answers 1 minute
  Find<QAction>("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  tnc_.Send(BatteryFrame(160));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Value(kBattVoltage)->text().isEmpty(); }, kWaitMs));
  // The normal text colour, kept to compare with once the next packet ends the stale state.
  const QColor text = Value(kBattVoltage)->palette().color(QPalette::Text);
  EXPECT_NE(text, kGreyText);

  // One second past the 1-minute setting the seam gave.
  now_ += std::chrono::seconds(61);
  // The status line counts the silence each second.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Reception().contains("the values are stale"); }, kWaitMs))
      << Reception().toStdString();
  EXPECT_TRUE(Reception().contains("1 min ago")) << Reception().toStdString();
  EXPECT_EQ(Value(kBattVoltage)->palette().color(QPalette::Text), kGreyText);
  EXPECT_TRUE(Value(kBattVoltage)->toolTip().contains("no packet has come for longer"))
      << Value(kBattVoltage)->toolTip().toStdString();

  tnc_.Send(BatteryFrame(161));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Reception().contains("stale"); }, kWaitMs))
      << Reception().toStdString();
  EXPECT_EQ(Value(kBattVoltage)->palette().color(QPalette::Text), text);
  EXPECT_TRUE(Value(kBattVoltage)->toolTip().isEmpty());
  Find<QAction>("MenuFileStopListening")->trigger();
}

// Past the table's 1000 frames, each frame shown keeps its own colours: a
// frame's state counts every frame received before it, as a check of the
// recorded log counts them.
TEST_F(Form1LimitsTest, LiveFramesBeyondAThousandShowTheStatesACheckOfTheLogFinds) {
  // The sample limits from the sources go into the window, and are also read through
  // ReadLimitsFile, so the window and the expected states use the same limits.
  const std::string limits_path = ZARVO_SOURCE_DIR "/examples/sample-limits.ini";
  std::ifstream limits_file(limits_path);
  Start(std::string(std::istreambuf_iterator<char>(limits_file), {}));
  const HealthLimits limits = ReadLimitsFile(limits_path, MissingLimitsFile::kError).limits;
  ASSERT_TRUE(limits.Any());

  // Fixed seed 24, so the random payloads are the same on every run.
  std::mt19937 random(24);
  QByteArray packets;
  // 1500 telemetry frames with random bytes only in channels that have limits; payload_byte counts
  // from 1, hence byte - 1, and a value of 0 is skipped.
  for (int n = 0; n < 1500; ++n) {
    std::array<int, kPayloadByteCount> bytes{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const int byte = kChannels[channel].payload_byte;
      if (byte > 0 && limits.channels[channel].Any()) bytes[byte - 1] = random() % 256;
    }
    const std::string frame = KissLogBuilder().Telemetry(bytes).bytes();
    packets += QByteArray(frame.data(), static_cast<qsizetype>(frame.size()));
  }
  Find<QAction>("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  // Two Send calls cut near the 650th frame by average frame size, so the stream arrives in two
  // parts rather than one.
  tnc_.Send(packets.left(650 * (packets.size() / 1500)));
  tnc_.Send(packets.mid(650 * (packets.size() / 1500)));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Find<QLineEdit>("Text2")->text() == QStringLiteral("#1500 / 1500"); }, kWaitMs));
  Find<QAction>("MenuFileStopListening")->trigger();

  // CheckLogs reads the log the window recorded and writes one TSV line per finding; fields 0, 2
  // and 4 are taken as frame number, channel name and state, and any pair not found there counts
  // as within limits.
  std::ostringstream lines;
  const std::vector<std::string> logs{form_->Files().CurrentFile.toStdString()};
  ASSERT_EQ(CheckLogs(limits, logs, CheckFormat::kTsv, lines).frames, 1500);
  std::map<std::pair<int, std::string>, std::string> want;  // (frame, channel): state
  std::istringstream read(lines.str());
  for (std::string line; std::getline(read, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 6u) << line;
    want[{std::stoi(fields[0]), fields[2]}] = fields[4];
  }
  // An empty map would let the loop pass without testing any limit colour.
  ASSERT_FALSE(want.empty());

  Find<QAction>("MnuLimits")->trigger();
  auto* list = Find<QTreeWidget>("LimitsList");
  // After 1500 arrivals the table keeps the newest 1000, frames 501 to 1500; each must show in its
  // boxes and in the Limits list the state the log check found.
  for (int frame = 501; frame <= 1500; ++frame) {
    ShowFrame(frame);
    std::map<std::string, std::string> listed;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = list->topLevelItem(row);
      // Keeps the text before the first ':' of the state column, e.g. "red" from "red: below
      // red_low 6.00".
      listed[item->text(0).toStdString()] = item->text(1).section(':', 0, 0).toStdString();
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (!limits.channels[channel].Any()) continue;
      const std::string name(kChannels[channel].name);
      const auto found = want.find({frame, name});
      const std::string state = found == want.end() ? "within limits" : found->second;
      const QColor background = Value(channel)->palette().color(QPalette::Base);
      const std::optional<Rgb> colour = LimitBackground(state == "red"      ? LimitState::kRed
                                                        : state == "yellow" ? LimitState::kYellow
                                                                            : LimitState::kNormal);
      // When LimitBackground gives no colour for the state, the box only has to avoid both limit
      // backgrounds, since its base then depends on whether it is selected.
      if (colour) {
        ASSERT_EQ(background, ToQColor(*colour)) << "frame " << frame << " " << name;
      } else {
        ASSERT_NE(background, ToQColor(kYellowLimitBackground)) << "frame " << frame << " " << name;
        ASSERT_NE(background, ToQColor(kRedLimitBackground)) << "frame " << frame << " " << name;
      }
      const auto in_list = listed.find(name);
      // A channel missing from the list counts as within limits, matching the default taken for
      // the log check.
      ASSERT_EQ(in_list == listed.end() ? "within limits" : in_list->second, state)
          << "Limits… at frame " << frame << " " << name;
    }
  }
}

}  // namespace
}  // namespace zarvo
