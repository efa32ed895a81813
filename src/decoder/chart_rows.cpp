#include "decoder/chart_rows.h"

#include <string_view>

namespace zarvo {
namespace {

// Up to this many rows every row can carry its own label; beyond it the
// labels are thinned to keep about this many.
constexpr int kLabelledRows = 40;

// A stamp reads "yyyy-mm-dd hh:mm:ss"; the label is its time of day, the
// characters 12 to 19. Stamps cut short give what is there of it.
std::string TimeOfDay(std::string_view stamp) {
  constexpr std::size_t kFirst = 11;
  constexpr std::size_t kLength = 8;
  if (stamp.size() <= kFirst) return {};
  return std::string(stamp.substr(kFirst, kLength));
}

}  // namespace

int RowsPerLabel(int row_count) {
  if (row_count <= kLabelledRows) return 0;
  const int quotient = row_count / kLabelledRows;
  const int twice_remainder = 2 * (row_count % kLabelledRows);
  if (twice_remainder > kLabelledRows || (twice_remainder == kLabelledRows && quotient % 2 == 1)) {
    return quotient + 1;
  }
  return quotient;
}

ChartRows BuildChartRows(const FrameTable& table, const std::vector<int>& channels) {
  const int row_count = table.FrameCount() - table.FirstFrame() + 1;
  ChartRows rows;
  rows.first_frame = table.FirstFrame();
  rows.series.reserve(channels.size());
  for (int channel : channels) {
    ChartSeries& series = rows.series.emplace_back(ChartSeries{.channel = channel, .values = {}});
    series.values.reserve(row_count);
  }
  rows.labels.reserve(row_count);
  rows.stamps.reserve(row_count);
  for (int frame_number = table.FirstFrame(); frame_number <= table.FrameCount(); ++frame_number) {
    const FrameRecord& record = table.Frames(frame_number);
    for (ChartSeries& series : rows.series) {
      const bool known_channel = series.channel >= 0 && series.channel < kChannelCount;
      series.values.push_back(known_channel ? record.Value[series.channel] : 0.0);
    }
    rows.labels.push_back(TimeOfDay(record.Stamp()));
    rows.stamps.push_back(record.stamp);
  }
  return rows;
}

const std::string& ChartRows::StampOf(int row) const { return SharedStampText(stamps[row - 1]); }

}  // namespace zarvo
