/*
 * Drives the main window's trend chart with real mouse clicks and wheel events, and checks what
 * follows in the frame selector, the grid boxes, the legend, the axes and the status line. The
 * fixture writes a 12-frame log into a temporary folder and hands its path to the open command
 * through a replaced log chooser. It then shows the window and lets the chart's queued replot run
 * before any test starts. The chart file chooser is replaced too: it records the name the window
 * suggests and answers with chart_path_, so an empty chart_path_ plays a cancelled dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "decoder/display_format.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/trend_chart.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

// The window with a pass of 12 frames loaded, the battery byte counting up
// from 100, and a chart file dialog that answers `chart_path_`.
class Form1ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Twelve frames; the file must exist before MenuFileOpen below, since the open reads the path
    // that chosen_ hands over.
    KissLogBuilder().Pass(12, 100).WriteTo(folder_.path() / "pass.kss");
    chosen_ = QStringList{QString::fromStdString((folder_.path() / "pass.kss").string())};
    form_.show();
    Find<QAction>("MenuFileOpen")->trigger();
    QCoreApplication::processEvents();  // the chart's queued replot
  }

  template <class T>
  T* Find(const QString& name) {
    return testing::Find<T>(form_, name);
  }
  TrendChart* Chart() { return Find<TrendChart>("MSChart1"); }
  // Counts only non-null legend items rather than trusting itemCount alone, so an empty slot is
  // not taken for an entry.
  int LegendSize() {
    int entries = 0;
    for (int i = 0; i < Chart()->legend->itemCount(); ++i)
      entries += Chart()->legend->item(i) != nullptr;
    return entries;
  }
  QString Status() { return Find<QLineEdit>("Text4")->toolTip(); }  // the whole text
  QRadioButton* Option(int channel) {
    return Find<QRadioButton>(QString("Option1_%1").arg(channel));
  }
  // Clicks a channel's radio button, with Ctrl or no modifier, then drains the event queue so the
  // chart and grid reflect the click before the caller checks them.
  void Click(int channel, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(Option(channel), Qt::LeftButton, modifiers);
    QCoreApplication::processEvents();
  }
  QString InFolder(const char* name) {
    return QString::fromStdString((folder_.path() / name).string());
  }

  // Called while form_ is being constructed. The hooks capture this and read chosen_, chart_path_
  // and suggested_path_, so those members must already exist by then.
  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.choose_log_files = [this]() { return chosen_; };
    seams.choose_chart_file = [this](const QString& suggested) {
      suggested_path_ = suggested;
      return chart_path_;
    };
    return seams;
  }

  TempFolder folder_;
  std::optional<QStringList> chosen_;
  std::optional<QString> chart_path_;
  QString suggested_path_;
  // Declared after every member it depends on: Seams() and FolderText read folder_ and the hook
  // fields, so moving this line up would run them over unconstructed members.
  Form1 form_{Seams(), testing::FolderText(folder_)};
};

TEST_F(Form1ChartTest, ClickOnTheChartMovesTheSelectorAndTheGridFollows) {
  TrendChart* chart = Chart();
  // x comes from the bottom axis at coordinate 5, and y from the middle of the value range, so the
  // click lands inside the plot area whatever the values are.
  const QPoint bar_five(int(chart->xAxis->coordToPixel(5)),
                        int(chart->yAxis->coordToPixel(chart->yAxis->range().center())));
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, bar_five);
  EXPECT_EQ(Find<QScrollBar>("HScroll1")->value(), 5);
  EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "#5 / 12");
  // The expected text is built with the window's own formatter and the current locale's decimal
  // point, so the check does not fix a separator.
  EXPECT_EQ(Find<QLineEdit>("Text1_3")->text().toStdString(),
            FormatChannelValue(3, form_.Frames().Frames(5).Value[3],
                               QLocale().decimalPoint().toStdString()));
}

// The first click of a double click chooses a frame as any click does; the
// double click only resets the zoom, so that frame is taken back.
TEST_F(Form1ChartTest, DoubleClickResetsTheZoomAndLeavesTheFrame) {
  TrendChart* chart = Chart();
  QScrollBar* selector = Find<QScrollBar>("HScroll1");
  selector->setValue(3);
  // One notch (120) of wheel at the middle of the plot; the assertion below confirms that the
  // visible width is now under the 12 frames.
  QWheelEvent wheel(chart->axisRect()->center(), chart->mapToGlobal(chart->axisRect()->center()),
                    QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(chart, &wheel);
  ASSERT_LT(chart->View().Width(), 12);

  // Frame 8 differs from the selector's 3, so both the click's choice and its undoing can be seen.
  const QPoint at(int(chart->xAxis->coordToPixel(8)), chart->axisRect()->center().y());
  // Sends events straight to the chart, so the exact sequence below arrives in that order with the
  // given held buttons.
  const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent event(type, at, chart->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &event);
  };
  // As the desktop delivers it: press, release, press, double click, release.
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_EQ(selector->value(), 8) << "a click chooses at once";
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  // The double click undoes the first click's choice, 8 back to 3, and the view returns to the
  // whole 12-frame load.
  EXPECT_EQ(selector->value(), 3);
  EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "#3 / 12");
  EXPECT_EQ(chart->View(), WholeLoad(12));

  // QTest's own double-click helper must leave the selector at 3 as well.
  QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(selector->value(), 3);
}

TEST_F(Form1ChartTest, CtrlClickOverlaysUpToTwoUnitsAndAPlainClickReturns) {
  Click(13, Qt::ControlModifier);  // V, as the battery voltage
  Click(5, Qt::ControlModifier);   // mA: the right axis
  // Channel 3 is plotted from the start as the selected channel; Ctrl+clicks append in click
  // order, giving 3, 13, 5.
  EXPECT_EQ(form_.PlottedChannels(), (std::vector<int>{3, 13, 5}));
  EXPECT_TRUE(Option(3)->isChecked()) << "a Ctrl+click does not select";
  EXPECT_FALSE(Option(5)->isChecked());
  EXPECT_EQ(form_.SelectedChannel(), 3);
  // With several channels, lines replace bars and each channel gets a legend entry; the second
  // unit brings up the right-hand axis.
  EXPECT_FALSE(Chart()->ShowsBars());
  EXPECT_EQ(LegendSize(), 3);
  EXPECT_TRUE(Chart()->yAxis2->visible());

  Click(1, Qt::ControlModifier);  // C would need a third axis
  EXPECT_EQ(form_.PlottedChannels(), (std::vector<int>{3, 13, 5}));
  EXPECT_EQ(Status(),
            "Batt Temp 1 not added to the chart: its unit (C) would need a third value axis "
            "beside V and mA");
  // 6 becomes the fourth plotted channel; 7 is then refused by the count limit, not by its unit.
  Click(6, Qt::ControlModifier);
  Click(7, Qt::ControlModifier);
  EXPECT_EQ(Status(), "Comm MCU Current not added to the chart: it shows four channels at most");
  EXPECT_EQ(LegendSize(), 4);

  // "B" keeps the overlay; a plain click returns to the single chart.
  QTest::mouseClick(Find<QCheckBox>("Check1"), Qt::LeftButton);
  EXPECT_EQ(form_.PlottedChannels().size(), 4u);
  // B is cleared again, so the plain click replaces the overlay with channel 5 alone: selected,
  // drawn as bars, one legend entry, no right axis.
  QTest::mouseClick(Find<QCheckBox>("Check1"), Qt::LeftButton);
  Click(5);
  EXPECT_EQ(form_.PlottedChannels(), std::vector<int>{5});
  EXPECT_EQ(form_.SelectedChannel(), 5);
  EXPECT_TRUE(Chart()->ShowsBars());
  EXPECT_EQ(LegendSize(), 1);
  EXPECT_FALSE(Chart()->yAxis2->visible());
}

TEST_F(Form1ChartTest, SaveChartAsWritesTheChosenFileAndTellsTheTruth) {
  QAction* save = Chart()->SaveAction();
  const QString status_before = Status();
  // chart_path_ is still empty, so the chooser answers as a cancelled dialog. The suggestion is
  // the log's stem plus -chart.png in the log's folder, and the status stays unchanged.
  save->trigger();  // cancelled
  EXPECT_EQ(suggested_path_, InFolder("pass-chart.png"));
  EXPECT_EQ(Status(), status_before);

  chart_path_ = InFolder("pass.svg");
  save->trigger();
  EXPECT_EQ(Status(), *chart_path_ + " saved");
  EXPECT_TRUE(QFile::exists(*chart_path_));

  // The gone folder does not exist, so the save fails and the status must carry the system's
  // reason text.
  chart_path_ = InFolder("gone/pass.pdf");
  save->trigger();
  EXPECT_EQ(Status(), *chart_path_ + " could not be saved: No such file or directory");
}

}  // namespace
}  // namespace zarvo
