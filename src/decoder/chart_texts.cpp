/*
 * Builds the UTF-8 texts the trend chart shows around its plot: a legend line per series, the
 * read-out for the row under the pointer, and the satellite's place in the sky. Numbers go through
 * FormatValue or FormatDegrees with the caller's decimal separator, so they match the grid, and
 * stamps go through Latin1ToUtf8. FiguresOf supplies LegendText with minimum, maximum, mean and
 * latest, taking the extent from ExtentOf.
 */
#include "decoder/chart_texts.h"

#include <numeric>

#include "decoder/channel_table.h"
#include "decoder/chart_view.h"
#include "decoder/display_format.h"
#include "decoder/latin1.h"

namespace zarvo {

std::optional<ChannelFigures> FiguresOf(std::span<const double> values) {
  const std::optional<ValueExtent> extent = ExtentOf(values);
  // Empty values give no figures, which also keeps the mean from dividing by zero.
  if (!extent) return std::nullopt;
  const double sum = std::accumulate(values.begin(), values.end(), 0.0);
  // For values 7.1, 7.52 and 7.31 this gives minimum 7.1, maximum 7.52, mean 21.93 / 3 = 7.31 and
  // latest 7.31, the last value.
  return ChannelFigures{.minimum = extent->lowest,
                        .maximum = extent->highest,
                        .mean = sum / static_cast<double>(values.size()),
                        .latest = values.back()};
}

std::string LegendText(const ChartSeries& series, std::string_view decimal_separator) {
  const Channel& channel = kChannels[series.channel];
  std::string text = ChannelCaption(series.channel);
  const std::optional<ChannelFigures> figures = FiguresOf(series.values);
  if (!figures) return text;
  const auto shown = [&](double value) {
    return FormatValue(channel.display, value, decimal_separator);
  };
  text += "  min " + shown(figures->minimum) + "  max " + shown(figures->maximum);
  // A mean of status words would be a number no box ever shows.
  if (ShowsNumber(channel.display)) {
    text += "  mean " + FormatValue(DisplayKind::kTwoDecimals, figures->mean, decimal_separator);
  }
  text += "  latest " + shown(figures->latest);
  return text;
}

std::string ReadoutText(const ChartRows& rows, int row, std::string_view decimal_separator) {
  // A stamp is normally "YYYY-MM-DD HH:MM:SS"; a longer one is cut so that the
  // read-out stays a small box beside the pointer.
  constexpr std::size_t kStampChars = 40;
  std::string text = "#" + std::to_string(rows.FrameOfRow(row));
  const std::string_view stamp = rows.StampOf(row);
  // Cutting before the Latin-1 to UTF-8 conversion means the 40 kept bytes are whole characters,
  // never half a UTF-8 sequence.
  if (!stamp.empty()) text += "  " + Latin1ToUtf8(stamp.substr(0, kStampChars));
  if (stamp.size() > kStampChars) text += "\u2026";
  for (const ChartSeries& series : rows.series) {
    const Channel& channel = kChannels[series.channel];
    text += "\n" + std::string(channel.name) + "  " +
            FormatValue(channel.display, series.values[row - 1], decimal_separator);
    if (!channel.unit.empty()) text += " " + std::string(channel.unit);
  }
  return text;
}

std::string SatelliteSkyText(double elevation, bool sunlit, std::string_view decimal_separator) {
  return "elevation " + FormatDegrees(elevation, decimal_separator) + "°, " +
         (sunlit ? "sunlit" : "in shadow");
}

}  // namespace zarvo
