#include "archive/channel_stats.h"

#include <algorithm>
#include <charconv>

#include "decoder/display_format.h"

namespace zarvo {

double ShownValue(int channel, int byte) {
  const Channel& entry = kChannels[channel];
  const double value = entry.payload_byte == 0 ? 0.0 : Convert(entry.conversion, byte);
  const std::string text = FormatChannelValue(channel, value);
  double shown = value;
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}

ChannelStatsBuilder::ChannelStatsBuilder(int channel, StatsGrouping grouping)
    : channel_(channel), grouping_(grouping) {
  for (int byte = 0; byte < 256; ++byte) shown_[byte] = ShownValue(channel, byte);
}

void ChannelStatsBuilder::Add(const ArchivedFrame& frame) {
  if (!frame.utc) return;
  const auto day = std::chrono::floor<std::chrono::days>(*frame.utc);
  const long long group =
      grouping_ == StatsGrouping::kPass ? frame.pass : day.time_since_epoch().count();
  const int payload_byte = kChannels[channel_].payload_byte;
  const double value = shown_[payload_byte == 0 ? 0 : frame.raw_bytes[payload_byte - 1]];
  if (group != group_ || stats_.empty()) {
    Close();
    group_ = group;
    sum_ = 0;
    stats_.push_back(
        {grouping_ == StatsGrouping::kPass ? *frame.utc : UtcSeconds{day}, 0, value, value, 0});
  }
  ChannelStats& current = stats_.back();
  ++current.frames;
  current.min = std::min(current.min, value);
  current.max = std::max(current.max, value);
  sum_ += value;
}

void ChannelStatsBuilder::Close() {
  if (!stats_.empty()) stats_.back().mean = sum_ / static_cast<double>(stats_.back().frames);
}

std::vector<ChannelStats> ChannelStatsBuilder::Finish() {
  Close();
  return std::move(stats_);
}

ArchiveResult<std::vector<ChannelStats>> ChannelStatsOf(const Archive& archive, int channel,
                                                        StatsGrouping grouping,
                                                        const TimeRange& range) {
  ChannelStatsBuilder builder(channel, grouping);
  auto error =
      archive.ForEachFrame(range, [&builder](const ArchivedFrame& frame) { builder.Add(frame); });
  if (error) return {{}, std::move(error)};
  return {builder.Finish(), {}};
}

}  // namespace zarvo
