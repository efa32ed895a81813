/*
 * Tests of the main window with no network: its starting grid and chart, channel selection and
 * highlighting, the frame selector, loads that succeed, fail or hold no frames, and the formatting
 * of each channel. The fixture builds a Form1 whose file chooser returns chosen_. Open sets
 * chosen_ and triggers MenuFileOpen, so every load goes through the same menu action a user would
 * take. Logs are written into a temp folder by KissLogBuilder, or from the two known payloads.
 */
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "decoder/display_format.h"
#include "support/kiss_log_builder.h"
#include "support/two_payloads.h"
#include "support/window_fixture.h"
#include "ui/trend_chart.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

// form_ is declared last because its initializer calls Seams(), which captures this, and uses
// folder_. Members are initialised in the order they are declared.
class Form1Test : public ::testing::Test {
 protected:
  template <class T>
  T* Find(const QString& name) {
    return testing::Find<T>(form_, name);
  }
  // Each channel's value field is named Text1_ followed by the channel number.
  QLineEdit* Value(int channel) { return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(channel)); }
  QString Counter() { return Find<QLineEdit>(QStringLiteral("Text2"))->text(); }
  QString ChartCaption() { return Find<QGroupBox>(QStringLiteral("Frame1"))->title(); }
  QScrollBar* Selector() { return Find<QScrollBar>(QStringLiteral("HScroll1")); }

  // The log is written into the temp folder, and its full path is returned in the form the chooser
  // hands back.
  QString WriteLog(const std::string& name, int frames, int first_battery_byte = 0) {
    KissLogBuilder().Pass(frames, first_battery_byte).WriteTo(folder_ / name);
    return QString::fromStdString((folder_ / name).string());
  }

  // chosen_ is set before the trigger because the seam reads it only when the action runs.
  void Open(std::optional<QStringList> files) {
    chosen_ = std::move(files);
    form_.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  }

  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.choose_log_files = [this]() { return chosen_; };
    return seams;
  }

  TempFolder folder_;
  std::optional<QStringList> chosen_;
  // The window is built from Seams() with the chooser replaced.
  Form1 form_{Seams(), testing::FolderText(folder_)};
};

TEST_F(Form1Test, StartsWithCaptionedGridAndNothingShown) {
  // The title includes its trailing spaces.
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("ZARVO FM Telemetry Decoder (TESSOR)   "));
  EXPECT_EQ(form_.centralWidget()->size(), QSize(685, 550));
  EXPECT_EQ(Find<QRadioButton>(QStringLiteral("Option1_0"))->text(),
            QStringLiteral("Status Power MCU"));
  EXPECT_EQ(Find<QRadioButton>(QStringLiteral("Option1_33"))->text(),
            QStringLiteral("latest Cmd S/N"));
  // These sample channels cover both units and channels with no unit, whose label is empty.
  const std::pair<int, const char*> units[] = {{0, ""},  {1, "C"}, {3, "V"},   {5, "mA"},
                                               {8, ""},  {12, ""}, {14, "mA"}, {27, "mA"},
                                               {28, ""}, {33, ""}};
  for (const auto& [channel, unit] : units) {
    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label2_%1").arg(channel))->text(), QString(unit))
        << channel;
  }
  // Before any load, every value field is empty, has the window's background and carries an
  // accessible name.
  for (int n = 0; n < kChannelCount; ++n) {
    EXPECT_TRUE(Value(n)->text().isEmpty()) << n;
    EXPECT_EQ(Value(n)->palette().color(QPalette::Base), kWindowBackground) << n;
    EXPECT_FALSE(Value(n)->accessibleName().isEmpty()) << n;
  }
  // Grey values say why in their tool tip.
  const std::pair<int, const char*> greys[] = {
      {1, "a sensor not to be relied on"},
      {14, "the satellite sends no value for this channel; it always reads 0"},
      {21, "the satellite sends no value for this channel; it always reads 0"},
      {22, "the satellite sends no value for this channel; it always reads 0"},
  };
  for (const auto& [grey, reason] : greys) {
    EXPECT_EQ(Value(grey)->palette().color(QPalette::Text), kGreyText) << grey;
    EXPECT_TRUE(Value(grey)->toolTip().contains(QString::fromUtf8(reason))) << grey;
  }
  // Channel 2 is an ordinary channel: normal text colour and no tool tip.
  EXPECT_NE(Value(2)->palette().color(QPalette::Text), kGreyText);
  EXPECT_TRUE(Value(2)->toolTip().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>(QStringLiteral("Text4"))->text().isEmpty());
  EXPECT_TRUE(Counter().isEmpty());
  EXPECT_TRUE(ChartCaption().isEmpty());
  EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("Check1"))->isChecked());
  EXPECT_FALSE(Selector()->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("Text4"))->accessibleName(),
            QStringLiteral("Status line"));
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("Text2"))->accessibleName(),
            QStringLiteral("Frame counter"));
}

TEST_F(Form1Test, ChartAtStartIsAnEmptyPlotOfFullWidthWithAHint) {
  // The window is shown and events are processed so the layout gives the chart its real size
  // before the axis rect is measured.
  form_.show();
  QCoreApplication::processEvents();
  auto* chart = Find<TrendChart>(QStringLiteral("MSChart1"));
  chart->replot();
  // The plot area must take up more than three quarters of the chart's width.
  EXPECT_GT(chart->axisRect()->width(), chart->width() * 3 / 4);
  EXPECT_EQ(chart->HintText(),
            QStringLiteral("Open a log with File \u2192 Open Kissfile, or listen to a TNC"));
  // Loading a log clears the hint.
  Open(QStringList{WriteLog("pass.kss", 4)});
  EXPECT_TRUE(chart->HintText().isEmpty());
}

TEST_F(Form1Test, SelectingAChannelCaptionsTheChartBoxAndHighlights) {
  const std::pair<int, const char*> captions[] = {
      {3, "Batt Voltage (V)"}, {10, "Antenna deploy"}, {21, "+X Panel Temp (C)"}};
  for (const auto& [channel, caption] : captions) {
    QTest::mouseClick(Find<QRadioButton>(QStringLiteral("Option1_%1").arg(channel)),
                      Qt::LeftButton);
    EXPECT_EQ(form_.SelectedChannel(), channel);
    EXPECT_EQ(ChartCaption(), QString(caption));
    // After each click, only the chosen channel is highlighted and checked; the channel clicked
    // before has reverted.
    for (int n = 0; n < kChannelCount; ++n) {
      EXPECT_EQ(Value(n)->palette().color(QPalette::Base),
                n == channel ? kSelectedValueBackground : kValueBackground)
          << n;
      EXPECT_EQ(Find<QRadioButton>(QStringLiteral("Option1_%1").arg(n))->isChecked(), n == channel);
    }
  }
  // Grey text stays grey when selected.
  EXPECT_EQ(Value(21)->palette().color(QPalette::Text), kGreyText);
}

TEST_F(Form1Test, SelectingBeforeAnyLoadShowsTheEmptyRecord) {
  // Selecting a channel fills the grid even though nothing has been loaded.
  form_.SelectChannel(0);
  // The decimal point comes from the default locale, so the test holds under any locale.
  EXPECT_EQ(Value(0)->text(),
            QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("00"));
  EXPECT_EQ(Value(8)->text(), QStringLiteral("0"));
  EXPECT_EQ(Value(10)->text(), QStringLiteral("ERR"));
  EXPECT_EQ(Value(11)->text(), QStringLiteral("COM B"));
  EXPECT_EQ(Value(12)->text(), QStringLiteral("WAKE"));
  EXPECT_EQ(Value(31)->text(), QStringLiteral("WAKE"));
  EXPECT_TRUE(Find<QLabel>(QStringLiteral("Label1"))->text().isEmpty());
}

TEST_F(Form1Test, FrameSelectorFollowsLoadsAndCompletedMoves) {
  Open(QStringList{WriteLog("first.kss", 12)});
  // A load shows frame 1 and selects channel 3 by default.
  EXPECT_EQ(Counter(), QStringLiteral("#1 / 12"));
  EXPECT_EQ(ChartCaption(), QStringLiteral("Batt Voltage (V)"));
  EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("Option1_3"))->isChecked());
  EXPECT_TRUE(Selector()->isEnabled());

  Selector()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Counter(), QStringLiteral("#12 / 12"));
  EXPECT_EQ(Find<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("2000/00/00 00:00:00"));

  // Dragging the thumb changes nothing until it is released.
  Selector()->setSliderDown(true);
  // The slider's position moves while it is held down, but the value that drives the counter is
  // only set on release.
  Selector()->setSliderPosition(2);
  EXPECT_EQ(Counter(), QStringLiteral("#12 / 12"));
  Selector()->setSliderDown(false);
  EXPECT_EQ(Counter(), QStringLiteral("#2 / 12"));

  // From #2, one page step and two single steps land on #5. Page step plus twice the single step
  // must equal 3, so both steps are 1.
  Selector()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  Selector()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Selector()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Counter(), QStringLiteral("#5 / 12"));

  // A new log as long as the current one keeps frame 5.
  Open(QStringList{WriteLog("second.kss", 12, 100)});
  EXPECT_EQ(Counter(), QStringLiteral("#5 / 12"));
  // 104 is 100 plus four, the fifth frame's offset from first_battery_byte, so the grid shows the
  // new log's bytes, not the old one's.
  EXPECT_EQ(Value(3)->text(),
            QString::fromStdString(FormatChannelValue(3, Convert(Conversion::kBatteryVoltage, 104),
                                                      QLocale().decimalPoint().toStdString())));

  Open(QStringList{WriteLog("short.kss", 3)});
  // A shorter log moves the position down to its last frame.
  EXPECT_EQ(Counter(), QStringLiteral("#3 / 3"));
}

TEST_F(Form1Test, LoadWithoutFramesEmptiesCounterAndDisablesSelector) {
  Open(QStringList{WriteLog("none.kss", 0)});
  EXPECT_TRUE(Counter().isEmpty());
  EXPECT_FALSE(Selector()->isEnabled());
  // Even while disabled, the selector never drops below frame 1.
  EXPECT_GE(Selector()->value(), 1);

  Open(QStringList{WriteLog("some.kss", 4)});
  // A log with no frames after one with frames must clear the old count.
  Open(QStringList{WriteLog("none-again.kss", 0)});
  EXPECT_TRUE(Counter().isEmpty()) << "no count of the load before";
  EXPECT_FALSE(Selector()->isEnabled());
}

TEST_F(Form1Test, OpenEmptiesValuesButKeepsTheRestUntilAFileIsRead) {
  Open(QStringList{WriteLog("first.kss", 5)});
  // A file that does not exist fails to load.
  Open(QStringList{QString::fromStdString((folder_ / "missing.kss").string())});
  for (int n = 0; n < kChannelCount; ++n) EXPECT_TRUE(Value(n)->text().isEmpty()) << n;
  EXPECT_EQ(Counter(), QStringLiteral("#1 / 5"));
  EXPECT_EQ(ChartCaption(), QStringLiteral("Batt Voltage (V)"));
  EXPECT_TRUE(
      Find<QLineEdit>(QStringLiteral("Text4"))->toolTip().contains(QStringLiteral("missing.kss")));
  // The failed load leaves no frames, even though the counter and caption still show the load
  // before.
  EXPECT_EQ(form_.Frames().FrameCount(), 0);
  EXPECT_FALSE(Selector()->isEnabled());  // no frame 1 to step to
}

TEST_F(Form1Test, GridShowsEachChannelFromItsOwnByteAndFormula) {
  const auto& payloads = testing::kTwoPayloads;
  // Every payload byte differs between the two frames, so a channel that reads the wrong byte or
  // the wrong frame shows a different text.
  for (int i = 0; i < kPayloadByteCount; ++i) {
    ASSERT_NE(payloads[0].bytes[i], payloads[1].bytes[i]) << "byte " << i + 1;
  }
  // Binary mode writes the bytes unchanged, with no newline translation.
  std::ofstream(folder_ / "two.kss", std::ios::binary) << testing::TwoFramesLog();
  Open(QStringList{QString::fromStdString((folder_ / "two.kss").string())});

  for (int frame = 1; frame <= 2; ++frame) {
    // The value is set directly, so each frame is shown without stepping.
    Selector()->setValue(frame);
    ASSERT_EQ(Counter(), QStringLiteral("#%1 / 2").arg(frame));
    for (int n = 0; n < kChannelCount; ++n) {
      EXPECT_EQ(Value(n)->text().toStdString(), payloads[frame - 1].texts[n])
          << "frame " << frame << ", channel " << n;
    }
  }
}

TEST_F(Form1Test, ShowsASeparatorFromBeyondLatin1) {
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  // toLatin1 turns characters outside Latin-1 into '?', so the test runs only where the Arabic
  // separator lies beyond Latin-1.
  if (arabic.decimalPoint().toLatin1() != "?") GTEST_SKIP() << "no such separator here";
  // The default locale is changed only around SelectChannel and restored at once, so later tests
  // run under the C locale. The text written meanwhile stays in the field.
  QLocale::setDefault(arabic);
  form_.SelectChannel(0);
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(Value(0)->text(), QStringLiteral("0") + arabic.decimalPoint() + QStringLiteral("00"));
}

}  // namespace
}  // namespace zarvo
