/*
 * Builds the History window's texts: pass list rows, durations, source lists, counts, the saved
 * chart's heading and the pointer read-out. Values are formatted with FormatChannelValue and the
 * caller's decimal separator, and times with UtcStampText. PassNumbersOf turns a point's first and
 * last frame times into 1-based pass numbers through HistoryData::PassFrom. HistoryReadoutText
 * then writes those numbers after the channel lines.
 */
#include "history/history_texts.h"

#include <cmath>
#include <cstdio>

#include "decoder/channel_table.h"
#include "decoder/display_format.h"

namespace zarvo {

HistoryPassRow PassRow(const HistoryPass& pass, int channel, std::string_view decimal_separator) {
  const SegmentFigures& figures = pass.figures[channel];
  HistoryPassRow row{UtcStampText(pass.start),
                     DurationText(pass.end - pass.start),
                     std::to_string(pass.frames),
                     "",
                     "",
                     ElevationText(pass.max_elevation, decimal_separator)};
  // A missed pass has no figures, so its min and max stay empty.
  if (!pass.Missed()) {
    row.min = FormatChannelValue(channel, figures.min, decimal_separator);
    row.max = FormatChannelValue(channel, figures.max, decimal_separator);
  }
  return row;
}

std::string ElevationText(std::optional<double> degrees, std::string_view decimal_separator) {
  return degrees ? FormatDegrees(*degrees, decimal_separator) : std::string();
}

std::string DurationText(std::chrono::seconds duration) {
  const long long total = duration.count();
  char text[32];
  // Example: 754 s gives 12:34, while 3725 s gives 1:02:05, with the minutes taken modulo 60 in
  // the hour form.
  if (total < 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  }
  return text;
}

std::string SourcesText(const std::vector<std::string>& sources) {
  std::string text;
  for (const std::string& source : sources) {
    if (!text.empty()) text += ", ";
    // Logs are archived under their absolute path; a TNC's name has no "/".
    const std::size_t slash = source.starts_with('/') ? source.rfind('/') : std::string::npos;
    text += slash == std::string::npos ? source : source.substr(slash + 1);
  }
  return text;
}

std::string FramesInPassesText(long long frames, std::size_t passes) {
  return std::to_string(frames) + (frames == 1 ? " frame in " : " frames in ") +
         std::to_string(passes) + (passes == 1 ? " pass" : " passes");
}

std::string HistoryChartHeading(const std::vector<int>& channels, TimeSpan view,
                                std::string_view callsign) {
  std::string heading;
  for (const int channel : channels) {
    if (!heading.empty()) heading += ", ";
    heading += ChannelCaption(channel);
  }
  const auto at = [](double seconds) {
    return UtcStampText(UtcSeconds{std::chrono::seconds{static_cast<long long>(seconds)}});
  };
  // The view ends just after its last second.
  heading += " \u00B7 " + at(view.from) + " to " + at(std::ceil(view.to) - 1) + " UTC";
  if (!callsign.empty()) heading.append(" \u00B7 station ").append(callsign);
  return heading;
}

PassNumbers PassNumbersOf(const HistoryData& data, const HistoryPoint& point) {
  const std::size_t first = data.PassFrom(point.first);
  std::size_t last = data.PassFrom(point.last);
  // A point starting after every pass gets no numbers, so both stay 0.
  if (first >= data.Passes().size()) return {};
  // PassFrom gives the pass after a time between passes.
  if (last >= data.Passes().size() || data.Passes()[last].start > point.last) --last;
  // Taking the max keeps `last` from falling below `first`, so a point lying wholly between two
  // passes is numbered with the later pass.
  return {static_cast<int>(first) + 1, static_cast<int>(std::max(first, last)) + 1};
}

std::string HistoryReadoutText(const HistoryPoint& point, const std::vector<int>& channels,
                               PassNumbers passes, std::string_view decimal_separator) {
  std::string text = UtcStampText(point.first);
  if (point.last != point.first) {
    const std::string last = UtcStampText(point.last);
    // The date once where both times fall on one day.
    text.append(" – ").append(last.compare(0, 10, text, 0, 10) == 0 ? last.substr(11) : last);
  }
  text.append(" UTC");
  for (std::size_t i = 0; i < channels.size() && i < point.values.size(); ++i) {
    const int channel = channels[i];
    const PointValues& values = point.values[i];
    const auto format = [&](double value) {
      return FormatChannelValue(channel, value, decimal_separator);
    };
    const std::string_view unit = kChannels[channel].unit;
    text.append("\n").append(kChannels[channel].name).append(": ").append(format(values.min));
    // A range is shown only where both ends format differently, so a steady value appears once.
    if (format(values.max) != format(values.min)) text.append(" to ").append(format(values.max));
    if (!unit.empty()) text.append(" ").append(unit);
    // A mean is added only for points of several frames, and only on channels whose display
    // ShowsNumber accepts.
    if (!point.LoneFrame() && ShowsNumber(kChannels[channel].display)) {
      text.append(", mean ").append(format(values.mean));
    }
  }
  // `passes.first` of 0 means no pass, so the pass line is left out.
  if (passes.first > 0) {
    text.append(passes.last > passes.first ? "\npasses " : "\npass ");
    text.append(std::to_string(passes.first));
    if (passes.last > passes.first) text.append(" to ").append(std::to_string(passes.last));
  }
  return text;
}

}  // namespace zarvo
