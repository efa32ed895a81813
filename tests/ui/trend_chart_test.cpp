#include "ui/trend_chart.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "decoder/chart_rows.h"
#include "decoder/frame_table.h"

namespace zarvo {
namespace {

// The chart's box in the main window: 9855 x 3735 twips.
constexpr QSize kChartSize(657, 249);

// Frames whose channel 0 value is the frame number and whose stamp is given
// per frame number.
ChartRows RowsOf(int frame_count, const std::function<std::string(int)>& stamp_of) {
  FrameTable table;
  for (int i = 1; i <= frame_count; ++i) {
    table.StoreFrame(QByteArray::number(i % 256, 16).rightJustified(2, '0').toStdString(),
                     stamp_of(i));
  }
  return BuildChartRows(table, 0);
}

// A different time of day for every frame.
ChartRows RowsOf(int frame_count) {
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
  const Row rows[] = {{3, 1}, {40, 0}, {41, 1}, {60, 2}, {100, 2}, {140, 4}, {1000, 25}};
  TrendChart chart;
  chart.resize(kChartSize);
  for (const Row& row : rows) {
    const ChartRows chart_rows = RowsOf(row.frame_count);
    chart.Draw(chart_rows, true);
    Settle();

    EXPECT_EQ(chart.RowCount(), row.frame_count);
    const QVector<double> ticks = chart.TickRows();
    ASSERT_GE(ticks.size(), 2) << row.frame_count << " rows";
    const int step = int(ticks[1] - ticks[0]);
    if (row.want_step == 0) {
      EXPECT_TRUE(step == 1 || step == 2 || step == 5) << step;
    } else {
      EXPECT_EQ(step, row.want_step) << row.frame_count << " rows";
    }
    QVector<double> want_ticks;
    for (int r = 1; r <= row.frame_count; r += step) want_ticks.push_back(r);
    EXPECT_EQ(ticks, want_ticks) << row.frame_count << " rows";
    EXPECT_EQ(chart.TickLabels(), LabelsAt(chart_rows, want_ticks)) << row.frame_count << " rows";
  }
}

TEST(TrendChart, RepeatedAndEmptyLabelsKeepTheirRows) {
  const ChartRows rows =
      RowsOf(41, [](int i) { return i % 2 == 0 ? std::string() : "2017-05-07 10:00:00"; });
  TrendChart chart;
  chart.resize(kChartSize);
  chart.Draw(rows, false);
  Settle();

  QVector<double> want_ticks;
  QVector<QString> want_labels;
  for (int r = 1; r <= 41; ++r) {
    want_ticks.push_back(r);
    want_labels.push_back(r % 2 == 0 ? "" : "10:00:00");
  }
  EXPECT_EQ(chart.TickRows(), want_ticks);
  EXPECT_EQ(chart.TickLabels(), want_labels);
}

TEST(TrendChart, SwitchesBetweenBarsAndLineOnTheSamePlottables) {
  ChartRows rows = RowsOf(60);
  rows.values[10] = -4;
  TrendChart chart;
  chart.resize(kChartSize);
  const int plottables = chart.plottableCount();
  for (bool bars : {true, false, true, false}) {
    chart.Draw(rows, bars);
    Settle();
    EXPECT_EQ(chart.ShowsBars(), bars);
    EXPECT_EQ(chart.graph(0)->visible(), !bars);
    EXPECT_EQ(chart.RowCount(), 60);
    EXPECT_EQ(chart.plottableCount(), plottables);
    EXPECT_TRUE(chart.yAxis->range().contains(-4)) << bars;
    EXPECT_TRUE(chart.yAxis->range().contains(59)) << bars;
    EXPECT_EQ(chart.TickRows().size(), 30) << bars;
  }
}

TEST(TrendChart, NoRowsLeaveAnEmptyChart) {
  TrendChart chart;
  chart.resize(kChartSize);
  chart.Draw(RowsOf(100), true);
  Settle();
  for (bool bars : {true, false}) {
    chart.Draw(RowsOf(0), bars);
    Settle();
    EXPECT_EQ(chart.RowCount(), 0) << bars;
    EXPECT_TRUE(chart.TickRows().isEmpty()) << bars;
  }
}

TEST(TrendChart, IsTheNamedChartWithItsToolTip) {
  QWidget box;
  TrendChart chart(&box);
  EXPECT_EQ(box.findChild<TrendChart*>("MSChart1"), &chart);
  EXPECT_EQ(chart.toolTip(), "graphical value");
}

}  // namespace
}  // namespace zarvo
