/*
 * Sums frames up channel by channel as the grid shows them, and keeps those sums as blobs.
 * ShownValue rounds a converted byte through the grid's formatting. A table built on first use
 * caches that value for every channel and byte. SegmentBuilder folds frames given in time order
 * into segments, cut at pass boundaries and at multiples of its cut length. EncodeFigures and
 * DecodeFigures turn each segment's per-channel min, max and sum into a fixed-size blob and back.
 */
#include "archive/segment.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <utility>

#include "decoder/display_format.h"

namespace zarvo {
namespace {

using ShownTable = std::array<std::array<double, 256>, kChannelCount>;

const ShownTable& ShownValues() {
  // Initialised once, by the first call; 256 entries per channel cover every byte value.
  static const ShownTable table = [] {
    ShownTable values{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
      for (int byte = 0; byte < 256; ++byte) values[channel][byte] = ShownValue(channel, byte);
    }
    return values;
  }();
  return table;
}

// Three 8-byte doubles per channel: min, max and sum.
constexpr std::size_t kFiguresBytes = kChannelCount * 3 * sizeof(std::uint64_t);

}  // namespace

double ShownValue(int channel, int byte) {
  const Channel& entry = kChannels[channel];
  // A channel with payload_byte 0 reads no byte and shows whatever the grid writes for 0.
  const double value = entry.payload_byte == 0 ? 0.0 : Convert(entry.conversion, byte);
  const std::string text = FormatChannelValue(channel, value);
  double shown = value;
  // Parsing the grid's text back gives the value the grid's rounding, so 3.14159 written as "3.1"
  // yields 3.1. Where the text is a word, from_chars fails and the converted value stays.
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}

double ShownValueIn(int channel, const RawBytes& raw_bytes) {
  const int byte = kChannels[channel].payload_byte;
  // payload_byte counts from 1, so byte n is raw_bytes[n - 1]; 0 means no byte and uses table
  // entry 0.
  return ShownValues()[channel][byte == 0 ? 0 : raw_bytes[byte - 1]];
}

void SegmentBuilder::Add(UtcSeconds utc, const RawBytes& raw_bytes) {
  const ShownTable& shown = ShownValues();
  const auto period = [this](UtcSeconds time) {
    const auto since_1970 = time.time_since_epoch();
    // Floor division: a negative remainder moves a time before 1970 into the earlier period, so -1
    // s with a day cut falls in period -1, not 0.
    return since_1970 / cut_ - (since_1970 % cut_ < std::chrono::seconds{0} ? 1 : 0);
  };
  const bool new_pass = segments_.empty() || !rule_->InOnePass(segments_.back().end, utc);
  // A new segment starts with the first frame, when the rule puts this frame in another pass than
  // the last segment's end, or when the frame falls in another cut period than that segment's
  // start.
  if (new_pass || period(utc) != period(segments_.back().start)) {
    Segment segment;
    segment.start = utc;
    segment.pass_start = new_pass ? utc : segments_.back().pass_start;
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const int byte = kChannels[channel].payload_byte;
      const double value = shown[channel][byte == 0 ? 0 : raw_bytes[byte - 1]];
      // Min and max start at this frame's value, and sum starts at 0, because the frame is added
      // below like every other.
      segment.figures[channel] = {value, value, 0};
    }
    segments_.push_back(segment);
  }
  Segment& segment = segments_.back();
  segment.end = utc;
  ++segment.frames;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const int byte = kChannels[channel].payload_byte;
    const double value = shown[channel][byte == 0 ? 0 : raw_bytes[byte - 1]];
    SegmentFigures& figures = segment.figures[channel];
    figures.min = std::min(figures.min, value);
    figures.max = std::max(figures.max, value);
    figures.sum += value;
  }
}

// Hands over the segments and leaves the builder empty, so the next frame added starts a new pass.
std::vector<Segment> SegmentBuilder::Take() { return std::exchange(segments_, {}); }

std::string EncodeFigures(const std::array<SegmentFigures, kChannelCount>& figures) {
  std::string blob;
  blob.reserve(kFiguresBytes);
  for (const SegmentFigures& channel : figures) {
    for (const double value : {channel.min, channel.max, channel.sum}) {
      const auto bits = std::bit_cast<std::uint64_t>(value);
      // Low byte first, so the blob is little-endian whatever the machine's byte order.
      for (int shift = 0; shift < 64; shift += 8) blob.push_back(static_cast<char>(bits >> shift));
    }
  }
  return blob;
}

std::optional<std::array<SegmentFigures, kChannelCount>> DecodeFigures(std::string_view blob) {
  // Any other size, such as a truncated blob, gives nullopt before anything is read.
  if (blob.size() != kFiguresBytes) return std::nullopt;
  std::size_t at = 0;
  const auto next = [&] {
    std::uint64_t bits = 0;
    for (int shift = 0; shift < 64; shift += 8) {
      bits |= std::uint64_t{static_cast<unsigned char>(blob[at++])} << shift;
    }
    return std::bit_cast<double>(bits);
  };
  std::array<SegmentFigures, kChannelCount> figures{};
  for (SegmentFigures& channel : figures) {
    channel.min = next();
    channel.max = next();
    channel.sum = next();
  }
  return figures;
}

}  // namespace zarvo
