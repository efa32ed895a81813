/*
 * Exercises TrendChart through drawing, tick placement, mouse and wheel handling, read-out,
 * legend, overlaid channels and export. RowsOf stores frames whose channel 0 value is the frame
 * number mod 256 and turns them into chart rows, so each test knows every value and stamp. Draw
 * leaves a replot queued, so each call is followed by Settle before ticks or ranges are read.
 * Mouse and wheel events are sent straight to the widget at positions PointAt derives from the
 * axes. ShownChart shows the chart at its size in the window, so that geometry, hovering and
 * grabbing work.
 */
#include "ui/trend_chart.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <string>

#include "decoder/chart_rows.h"
#include "decoder/chart_texts.h"
#include "decoder/frame_table.h"
#include "support/kiss_log_builder.h"
#include "ui/chart_export.h"

namespace zarvo {
namespace {

// The chart's box in the main window: 9855 x 3735 twips.
constexpr QSize kChartSize(657, 249);

// Frames whose channel 0 value is the frame number and whose stamp is given
// per frame number.
ChartRows RowsOf(int frame_count, const std::function<std::string(int)>& stamp_of) {
  FrameTable table;
  for (int i = 1; i <= frame_count; ++i) {
    // The payload is the frame number mod 256 as two hex digits; frame 300, for example, gives 44,
    // which is written "2c".
    table.StoreFrame(QByteArray::number(i % 256, 16).rightJustified(2, '0').toStdString(),
                     stamp_of(i));
  }
  return BuildChartRows(table, 0);
}

// A different time of day for every frame.
ChartRows RowsOf(int frame_count) {
  // Stamps count seconds from midnight: frame 3725 gives 3725/3600 = 1, 3725/60 % 60 = 2 and 3725
  // % 60 = 5, which is 01:02:05.
  return RowsOf(frame_count, [](int i) {
    return QString("2017-05-07 %1:%2:%3")
        .arg(i / 3600, 2, 10, QChar('0'))
        .arg(i / 60 % 60, 2, 10, QChar('0'))
        .arg(i % 60, 2, 10, QChar('0'))
        .toStdString();
  });
}

// Lets the queued replot run.
void Settle() { QCoreApplication::processEvents(); }

// Tick positions are rows counted from 1, so row r reads labels[r - 1]; the cast drops any
// fraction.
QVector<QString> LabelsAt(const ChartRows& rows, const QVector<double>& tick_rows) {
  QVector<QString> labels;
  for (double row : tick_rows) labels.push_back(QString::fromStdString(rows.labels[int(row) - 1]));
  return labels;
}

TEST(TrendChart, LabelsAndTicksFollowTheRowSpacing) {
  struct Row {
    int frame_count;
    int want_step;  // 0: the chart picks one of 1, 2 or 5
  };
  // Row counts and the tick step each must give; 40 rows may use any of 1, 2 or 5, while 41 rows
  // must use 1.
  const Row rows[] = {{3, 1}, {40, 0}, {41, 1}, {60, 2}, {100, 2}, {140, 4}, {1000, 25}};
  TrendChart chart;
  chart.resize(kChartSize);
  for (const Row& row : rows) {
    const ChartRows chart_rows = RowsOf(row.frame_count);
    // One chart is redrawn for every count, so each check also covers drawing over the previous
    // load.
    chart.Draw(chart_rows, true);
    Settle();

    EXPECT_EQ(chart.RowCount(), row.frame_count);
    const QVector<double> ticks = chart.TickRows();
    ASSERT_GE(ticks.size(), 2) << row.frame_count << " rows";
    // The step is the distance between the first two ticks; the assertion above guarantees there
    // are two.
    const int step = int(ticks[1] - ticks[0]);
    if (row.want_step == 0) {
      EXPECT_TRUE(step == 1 || step == 2 || step == 5) << step;
    } else {
      EXPECT_EQ(step, row.want_step) << row.frame_count << " rows";
    }
    QVector<double> want_ticks;
    // Ticks must start at row 1 and repeat every step up to the last row; 60 rows with step 2, for
    // example, give 1, 3, …, 59.
    for (int r = 1; r <= row.frame_count; r += step) want_ticks.push_back(r);
    EXPECT_EQ(ticks, want_ticks) << row.frame_count << " rows";
    EXPECT_EQ(chart.TickLabels(), LabelsAt(chart_rows, want_ticks)) << row.frame_count << " rows";
  }
}

TEST(TrendChart, RepeatedAndEmptyLabelsKeepTheirRows) {
  // Even frames get an empty stamp and odd frames all get the same one, so labels both repeat and
  // go empty.
  const ChartRows rows =
      RowsOf(41, [](int i) { return i % 2 == 0 ? std::string() : "2017-05-07 10:00:00"; });
  TrendChart chart;
  chart.resize(kChartSize);
  chart.Draw(rows, false);
  Settle();

  QVector<double> want_ticks;
  QVector<QString> want_labels;
  // A tick is wanted on each of the 41 rows even though the labels repeat or are empty, and the
  // label keeps only the time of day.
  for (int r = 1; r <= 41; ++r) {
    want_ticks.push_back(r);
    want_labels.push_back(r % 2 == 0 ? "" : "10:00:00");
  }
  EXPECT_EQ(chart.TickRows(), want_ticks);
  EXPECT_EQ(chart.TickLabels(), want_labels);
}

TEST(TrendChart, SwitchesBetweenBarsAndLineOnTheSamePlottables) {
  ChartRows rows = RowsOf(60);
  // Index 10 is row 11; its negative value checks that both styles stretch the value axis below
  // zero.
  rows.series[0].values[10] = -4;
  TrendChart chart;
  chart.resize(kChartSize);
  // The count is taken once before drawing; switching styles must reuse the same plottables rather
  // than add more.
  const int plottables = chart.plottableCount();
  for (bool bars : {true, false, true, false}) {
    chart.Draw(rows, bars);
    Settle();
    EXPECT_EQ(chart.ShowsBars(), bars);
    // Graph 0 carries the line and is hidden while bars show.
    EXPECT_EQ(chart.graph(0)->visible(), !bars);
    EXPECT_EQ(chart.RowCount(), 60);
    EXPECT_EQ(chart.plottableCount(), plottables);
    EXPECT_TRUE(chart.yAxis->range().contains(-4)) << bars;
    EXPECT_TRUE(chart.yAxis->range().contains(59)) << bars;
    // Both styles give 30 ticks for 60 rows, one every second row.
    EXPECT_EQ(chart.TickRows().size(), 30) << bars;
  }
}

TEST(TrendChart, NoRowsLeaveAnEmptyChart) {
  TrendChart chart;
  chart.resize(kChartSize);
  // A 100-row load comes first, so an empty load must clear existing data and ticks.
  chart.Draw(RowsOf(100), true);
  Settle();
  for (bool bars : {true, false}) {
    chart.Draw(RowsOf(0), bars);
    Settle();
    EXPECT_EQ(chart.RowCount(), 0) << bars;
    EXPECT_TRUE(chart.TickRows().isEmpty()) << bars;
  }
}

// Where row `row` is drawn, halfway up the plot.
QPoint PointAt(const TrendChart& chart, double row) {
  // The x position is the row's pixel on the axis and the y position is the centre of the plot
  // rect; fractional rows land between row centres.
  return QPoint(int(chart.xAxis->coordToPixel(row)), chart.axisRect()->center().y());
}

void SendMouse(TrendChart& chart, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  // The global position comes from mapToGlobal; button is the one that changed, and held lists
  // those still down after the event.
  QMouseEvent event(type, at, chart.mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&chart, &event);
}

void MoveTo(TrendChart& chart, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(chart, QEvent::MouseMove, at, Qt::NoButton, held);
}

// The angle delta is in eighths of a degree, 120 being one notch; Settle lets the replot that
// follows the zoom run.
void Wheel(TrendChart& chart, QPoint at, int eighths_of_degree) {
  QWheelEvent event(at, chart.mapToGlobal(at), QPoint(), QPoint(0, eighths_of_degree), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&chart, &event);
  Settle();
}

// The expected texts use the current locale's decimal point, so they match on any locale.
std::string DecimalPoint() { return QLocale().decimalPoint().toStdString(); }

// The names of the plottables in the legend, in its order.
QStringList LegendNames(const TrendChart& chart) {
  QStringList names;
  for (int i = 0; i < chart.legend->itemCount(); ++i) {
    // The cast skips legend items that are not plottable entries.
    if (auto* item = qobject_cast<QCPPlottableLegendItem*>(chart.legend->item(i))) {
      names.push_back(item->plottable()->name());
    }
  }
  return names;
}

// A chart drawn at its size in the window, shown so that the read-out can be.
class ShownChart : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_.resize(kChartSize);
    chart_.show();
  }
  void Draw(const ChartRows& rows, bool bars) {
    chart_.Draw(rows, bars);
    Settle();
  }
  TrendChart chart_;
};

// A tick at the top of the value axis keeps its label clear of the legend,
// and the highest value stays below the top, whatever the values.
TEST_F(ShownChart, LegendAndHighestValueKeepClearOfTheTopTickLabel) {
  // Tick labels are drawn in this font, so its height gives the label's extent around the tick.
  const QFontMetrics metrics(chart_.yAxis->tickLabelFont());
  for (double highest : {4.8, 5.0, 9.99, 100.0, 2500.0, -0.5}) {
    for (bool bars : {true, false}) {
      ChartRows rows = RowsOf(20);
      // Values rise linearly to highest at row 20; for 5.0, for example, they run 0.25, 0.5, …,
      // 5.0, and for -0.5 they are all negative.
      for (int r = 0; r < 20; ++r) rows.series[0].values[r] = highest * (r + 1) / 20;
      Draw(rows, bars);
      // An explicit replot makes the tick vector and legend geometry follow the new data.
      chart_.replot();
      const QVector<double> ticks = chart_.yAxis->tickVector();
      ASSERT_FALSE(ticks.isEmpty()) << highest;
      const double top_tick = *std::max_element(ticks.begin(), ticks.end());
      // The label is taken to be centred on its tick, so its top lies half the font height above
      // the tick's pixel.
      const int label_top = int(chart_.yAxis->coordToPixel(top_tick)) - metrics.height() / 2;
      EXPECT_GE(label_top, chart_.legend->outerRect().bottom())
          << "highest " << highest << (bars ? " bars" : " line");
      // For negative data the upper end of the range is not checked against the highest value.
      if (highest > 0) {
        EXPECT_LT(highest, chart_.yAxis->range().upper) << highest;
      }
    }
  }
}

TEST_F(ShownChart, EmptyPlotSpansTheChartAndTellsHowToFillIt) {
  chart_.replot();
  // Going 0, 12, 0 checks that the hint and hidden tick labels come back after data has been
  // shown.
  for (int frames : {0, 12, 0}) {
    Draw(RowsOf(frames), true);
    chart_.replot();
    // Even when empty, the plot must take more than three quarters of the width, which is over 492
    // of 657 pixels.
    EXPECT_GT(chart_.axisRect()->width(), chart_.width() * 3 / 4) << frames;
    EXPECT_EQ(chart_.HintText().isEmpty(), frames > 0) << frames;
    EXPECT_EQ(chart_.yAxis->tickLabels(), frames > 0) << frames;
  }
}

TEST_F(ShownChart, ReadoutTellsTheFrameUnderThePointerAndChangesNothingElse) {
  ChartRows rows = RowsOf(60);
  // Adds channel 5 at -12.5 on every row; the read-out lists it after channel 0.
  rows.series.push_back(ChartSeries{.channel = 5, .values = std::vector<double>(60, -12.5)});
  Draw(rows, false);
  QSignalSpy clicks(&chart_, &TrendChart::FrameClicked);
  // The view is saved to show that hovering neither pans nor zooms.
  const AxisSpan view = chart_.View();

  // Each pointer sits 0.3 row past the row's centre and must still read that row; rows 1 and 60
  // test both ends.
  for (int row : {17, 18, 60, 1}) {
    MoveTo(chart_, PointAt(chart_, row + 0.3));
    const std::string point = DecimalPoint();
    // The read-out is "#", the row, two spaces and the stamp, then one line per series with its
    // name and value to two decimals; row 17, for example, reads 17 followed by the decimal point
    // and 00, since channel 0 holds the frame number.
    EXPECT_EQ(chart_.ReadoutText(), QString::fromStdString(std::string("#")
                                                               .append(std::to_string(row))
                                                               .append("  ")
                                                               .append(rows.StampOf(row))
                                                               .append("\nStatus Power MCU  ")
                                                               .append(std::to_string(row))
                                                               .append(point)
                                                               .append("00\nBatt Current  -12")
                                                               .append(point)
                                                               .append("50 mA")))
        << row;
  }
  EXPECT_EQ(chart_.View(), view);
  EXPECT_EQ(clicks.count(), 0);

  MoveTo(chart_, QPoint(1, 1));  // outside the plot
  EXPECT_TRUE(chart_.ReadoutText().isEmpty());
  MoveTo(chart_, PointAt(chart_, 5));
  // Leaving the widget clears the read-out even though the pointer was last over a row.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&chart_, &leave);
  EXPECT_TRUE(chart_.ReadoutText().isEmpty());
}

TEST_F(ShownChart, ClickChoosesTheNearestFrameAndADragPansInstead) {
  Draw(RowsOf(100), true);
  QSignalSpy clicks(&chart_, &TrendChart::FrameClicked);
  // 42.4 must choose the nearest frame, 42, which the signal carries as its first argument.
  QTest::mouseClick(&chart_, Qt::LeftButton, Qt::NoModifier, PointAt(chart_, 42.4));
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.front().front().toInt(), 42);

  // Three notches in come first, so a drag has room to pan.
  Wheel(chart_, PointAt(chart_, 50), 3 * 120);
  const AxisSpan zoomed = chart_.View();
  const QPoint from = PointAt(chart_, 50);
  // Press, a 40-pixel move right with the button held, then release: a drag, not a click.
  SendMouse(chart_, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  MoveTo(chart_, from + QPoint(40, 0), Qt::LeftButton);
  SendMouse(chart_, QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
  Settle();
  EXPECT_EQ(clicks.count(), 1) << "a drag is no click";
  EXPECT_LT(chart_.View().lower, zoomed.lower) << "dragged right shows earlier frames";
  // Panning must keep the width of the view.
  EXPECT_NEAR(chart_.View().Width(), zoomed.Width(), 1e-9);
}

TEST_F(ShownChart, WheelZoomsAroundThePointerAndLabelsKeepTheSpacingRule) {
  const ChartRows rows = RowsOf(1000);
  Draw(rows, false);
  const QFontMetrics metrics(chart_.xAxis->tickLabelFont());
  const QPoint pointer = PointAt(chart_, 500);
  // 26 notches in at the same pointer; each must keep the row that was under the pointer within a
  // pixel of it.
  for (int step = 0; step < 26; ++step) {
    const double row_under_pointer = chart_.xAxis->pixelToCoord(pointer.x());
    Wheel(chart_, pointer, 120);
    const AxisSpan view = chart_.View();
    // RowsIn turns the view into the rows the checks below expect to be visible.
    const VisibleRows visible = RowsIn(view, 1000);
    EXPECT_NEAR(chart_.xAxis->coordToPixel(row_under_pointer), pointer.x(), 1) << step;

    const QVector<double> ticks = chart_.TickRows();
    ASSERT_GE(ticks.size(), 2) << step;
    const int spacing = int(ticks[1] - ticks[0]);
    // Above 40 visible rows the spacing must follow RowsPerLabel; at 40 or fewer, only the other
    // checks apply.
    if (visible.Count() > 40) {
      EXPECT_EQ(spacing, RowsPerLabel(visible.Count())) << step;
    }
    // Ticks sit on rows 1, 1 + spacing, and so on, so the first tick minus 1 must be a multiple of
    // the spacing.
    EXPECT_EQ(int(ticks.front() - 1) % spacing, 0) << "labels stay on their rows";
    EXPECT_EQ(chart_.TickLabels(), LabelsAt(rows, ticks)) << step;
    // The writing of neighbouring labels never overlaps, upright or side by side.
    const double apart =
        chart_.xAxis->coordToPixel(ticks[1]) - chart_.xAxis->coordToPixel(ticks[0]);
    // A sample time of day gives the ink size; rotated labels need their height of room between
    // ticks, and flat labels need their width.
    const QRect ink = metrics.tightBoundingRect("00:00:00");
    const bool upright = chart_.xAxis->tickLabelRotation() != 0;
    EXPECT_GE(apart, upright ? ink.height() : ink.width()) << step;

    // The value axis spans the visible values only (channel 0 is the frame number mod 256).
    const std::span<const double> shown =
        std::span(rows.series[0].values).subspan(visible.first - 1, visible.Count());
    const AxisSpan want = ValueAxisSpan(ExtentOf(shown), false);
    EXPECT_DOUBLE_EQ(chart_.yAxis->range().lower, want.lower) << step;
    EXPECT_DOUBLE_EQ(chart_.yAxis->range().upper, want.upper) << step;
  }
  // By now the zoom has reached its floor of kFewestVisibleRows visible rows.
  EXPECT_EQ(chart_.View().Width(), kFewestVisibleRows);

  Wheel(chart_, pointer, -120);
  // One notch out divides the width by 0.8, so each notch in scales it by 0.8.
  EXPECT_NEAR(chart_.View().Width(), kFewestVisibleRows / 0.8, 1e-9);

  QSignalSpy clicks(&chart_, &TrendChart::FrameClicked);
  QSignalSpy taken_back(&chart_, &TrendChart::FrameClickTakenBack);
  // A double-click restores the whole 1000-row view; any clicks its presses sent must each be
  // taken back.
  QTest::mouseDClick(&chart_, Qt::LeftButton, Qt::NoModifier, pointer);
  Settle();
  EXPECT_EQ(chart_.View(), WholeLoad(1000));
  EXPECT_EQ(taken_back.count(), clicks.count()) << "every frame its clicks chose is taken back";
  // The whole view of 1000 rows gives 40 ticks, one every 25th row, as in the first test.
  EXPECT_EQ(chart_.TickRows().size(), 40);
}

TEST_F(ShownChart, OverlaidChannelsAreLinesWithALegendAndAnAxisPerUnit) {
  ChartRows rows = RowsOf(60);
  // Channels 3 and 13 share the left axis, labelled V, and channel 5 goes on the second axis,
  // labelled mA.
  rows.series = {{3, std::vector<double>(60, 7.4)},
                 {13, std::vector<double>(60, 4.1)},
                 {5, std::vector<double>(60, 120)}};
  Draw(rows, true);
  EXPECT_FALSE(chart_.ShowsBars()) << "overlays are lines whatever B says";
  ASSERT_EQ(LegendNames(chart_).size(), 3);
  const QCPAxis* want_axes[] = {chart_.yAxis, chart_.yAxis, chart_.yAxis2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(chart_.graph(i)->visible()) << i;
    EXPECT_EQ(chart_.graph(i)->valueAxis(), want_axes[i]) << i;
    EXPECT_EQ(LegendNames(chart_)[i].toStdString(), LegendText(rows.series[i], DecimalPoint()));
  }
  // With three series, graph 3 is left hidden.
  EXPECT_FALSE(chart_.graph(3)->visible());
  EXPECT_NE(chart_.graph(0)->pen().color(), chart_.graph(1)->pen().color());
  EXPECT_NE(chart_.graph(1)->pen().color(), chart_.graph(2)->pen().color());
  EXPECT_TRUE(chart_.yAxis2->visible());
  EXPECT_EQ(chart_.yAxis->label(), "V");
  EXPECT_EQ(chart_.yAxis2->label(), "mA");
  EXPECT_TRUE(chart_.yAxis2->range().contains(120));
  EXPECT_FALSE(chart_.yAxis->range().contains(120));

  // Back to one series: bars return, the second axis hides and the unit label clears.
  rows.series.resize(1);
  Draw(rows, true);
  EXPECT_TRUE(chart_.ShowsBars());
  EXPECT_FALSE(chart_.yAxis2->visible());
  EXPECT_TRUE(chart_.yAxis->label().isEmpty());
  EXPECT_EQ(LegendNames(chart_),
            QStringList{QString::fromStdString(LegendText(rows.series[0], DecimalPoint()))});
}

TEST_F(ShownChart, LegendEntriesStayWithinTheChart) {
  struct Row {
    std::vector<int> channels;
    double value;
    int want_columns;
  };
  // Two or four channels fit in two legend columns, while four channels with wider values need
  // one.
  const Row rows[] = {{{3, 13}, 7.4, 2}, {{3, 13, 16, 18}, 7.4, 2}, {{19, 20, 17, 16}, -455.84, 1}};
  for (const Row& row : rows) {
    ChartRows chart_rows = RowsOf(60);
    chart_rows.series.clear();
    for (int channel : row.channels) {
      chart_rows.series.push_back({channel, std::vector<double>(60, row.value)});
    }
    Draw(chart_rows, false);
    chart_.replot();
    EXPECT_EQ(chart_.legend->columnCount(), row.want_columns) << row.channels.front();
    for (int i = 0; i < chart_.legend->itemCount(); ++i) {
      if (const QCPAbstractLegendItem* item = chart_.legend->item(i)) {
        // Each legend item's right edge must lie within the widget.
        EXPECT_LE(item->outerRect().right(), chart_.width()) << row.channels.front() << " " << i;
      }
    }
  }
}

TEST_F(ShownChart, ReadableAtEverySize) {
  // A single frame must show a marker, while 1000 frames show none.
  Draw(RowsOf(1), false);
  EXPECT_NE(chart_.graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone)
      << "a single frame shows as a point";
  Draw(RowsOf(1000), false);
  EXPECT_EQ(chart_.graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone);

  // Neighbouring bars keep a gap: between rows 3 and 4 the background shows.
  Draw(RowsOf(12), true);
  // The grab renders the widget; half a unit up lies inside every bar, since each value is at
  // least 1.
  const QImage image = chart_.grab().toImage();
  const int y = int(chart_.yAxis->coordToPixel(0.5));
  const QColor bar = image.pixelColor(int(chart_.xAxis->coordToPixel(4)), y);
  EXPECT_EQ(bar, chart_.plottable(0)->brush().color());
  // The pixel midway between rows 3 and 4 must not have the bar colour.
  EXPECT_NE(image.pixelColor(int(chart_.xAxis->coordToPixel(3.5)), y), bar);
}

// A bold parent font must not make the tick labels, axis labels or legend bold.
TEST(TrendChart, AxisLabelsAreRegularInABoldBox) {
  QWidget box;
  QFont bold = box.font();
  bold.setBold(true);
  box.setFont(bold);
  TrendChart chart(&box);
  for (const QCPAxis* axis : {chart.xAxis, chart.yAxis, chart.yAxis2}) {
    EXPECT_FALSE(axis->tickLabelFont().bold());
    EXPECT_FALSE(axis->labelFont().bold());
  }
  EXPECT_FALSE(chart.legend->font().bold());
}

TEST_F(ShownChart, SavesAsPngSvgOrPdfAndTellsWhyNot) {
  Draw(RowsOf(60), true);
  const testing::TempFolder folder;
  const auto path_of = [&](const char* name) {
    return QString::fromStdString((folder.path() / name).string());
  };
  struct Row {
    const char* name;
    QByteArray want_start;
  };
  // The ending is matched without regard to case, as chart.SVG shows; each file must start with
  // its format's signature.
  const Row rows[] = {{"chart.png", "\x89PNG"}, {"chart.SVG", "<?xml"}, {"chart.pdf", "%PDF"}};
  for (const Row& row : rows) {
    EXPECT_EQ(SaveChart(chart_, path_of(row.name)), path_of(row.name) + " saved");
    QFile file(path_of(row.name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.name;
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(row.want_start)) << row.name;
    // More than 1000 bytes shows that a real picture was written, not an empty file.
    EXPECT_GT(bytes.size(), 1000) << row.name;
  }

  // A .jpg name is refused with a message naming the allowed endings, a missing folder reports the
  // system's error, and neither leaves a file behind.
  const QString unknown = path_of("chart.jpg");
  EXPECT_EQ(SaveChart(chart_, unknown),
            unknown + " could not be saved: the name must end in .png, .svg or .pdf");
  const QString no_folder = path_of("missing/chart.png");
  EXPECT_EQ(SaveChart(chart_, no_folder),
            no_folder + " could not be saved: No such file or directory");
  EXPECT_FALSE(QFile::exists(unknown));
  EXPECT_FALSE(QFile::exists(no_folder));
}

TEST(TrendChart, HasItsToolTipAndSaveAction) {
  QWidget box;
  TrendChart chart(&box);
  EXPECT_EQ(chart.toolTip(), "graphical value");
  // The save action is found by object name and offered through the widget's actions context menu.
  QAction* save = chart.findChild<QAction*>("SaveChartAs");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), "Save chart as…");
  EXPECT_EQ(chart.contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(chart.actions().contains(save));
}

}  // namespace
}  // namespace zarvo
