// History's band: filled between each two points of a line, under the line,
// and not across a break.
#include <gtest/gtest.h>

#include <QImage>

#include "history/history_limits.h"
#include "ui/history_chart.h"

namespace zarvo {
namespace {

constexpr int kBattVoltage = 3;

HistoryPoint Point(double time, bool starts_line, double min) {
  HistoryPoint point;
  point.time = time;
  point.frames = 10;
  point.starts_line = starts_line;
  point.values[0] = {.min = min, .max = min + 2, .mean = min + 1};
  return point;
}

TEST(HistoryBand, FillsBetweenPointsUnderTheLineAndBreaksWithIt) {
  HistoryChart chart;
  chart.resize(800, 400);
  chart.SetPeriod({0, 1000});
  chart.show();
  // Two lines: a band from 1 to 3, then from 2 to 4.
  chart.Draw({Point(200, true, 1), Point(400, false, 1), Point(600, true, 2), Point(800, false, 2)},
             {kBattVoltage}, HistoryLimitMarks{});
  chart.replot();
  const QImage image = chart.grab().toImage();
  // Values off the grid lines, which show through the band.
  const auto colour_at = [&](double time, double value) {
    return image.pixelColor(int(chart.xAxis->coordToPixel(time)),
                            int(chart.yAxis->coordToPixel(value)));
  };
  const QColor background = colour_at(300, 3.3);
  const QColor band = colour_at(300, 2.7);
  EXPECT_NE(band, background);
  EXPECT_EQ(colour_at(700, 3.7), band);
  EXPECT_EQ(colour_at(700, 1.3), background);
  EXPECT_EQ(colour_at(500, 2.7), background) << "the band runs across a break";
  EXPECT_NE(colour_at(300, 2), band) << "the line is under the band";
}

}  // namespace
}  // namespace zarvo
