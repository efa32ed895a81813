/*
 * Checks channel values against their limits and applies persistence frame by frame. CheckValue
 * compares one value, as the grid shows it, with words for word channels and with the four numeric
 * limits otherwise. The LimitTracker constructor runs CheckValue once for every byte value of each
 * limited channel. Step then only looks up each frame's byte and updates the run counts that
 * decide which state shows. Reset clears the runs, and TakeUp seeds them from states known under
 * earlier limits.
 */
#include "limits/limit_check.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "decoder/display_format.h"

namespace zarvo {
namespace {

// The value the grid shows, read back; the grid's text always reads back.
double ShownValue(int channel, double value) {
  const std::string text = FormatChannelValue(channel, value);
  double shown = value;
  // If the text does not parse as a number, `shown` keeps the raw value.
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}

bool Listed(const std::vector<std::string>& words, const std::string& word) {
  return std::ranges::find(words, word) != words.end();
}

double ChannelValue(const Channel& entry, int byte) {
  // A channel with payload_byte 0 takes no byte, so its value is 0 whatever byte is given.
  return entry.payload_byte == 0 ? 0.0 : Convert(entry.conversion, byte);
}

}  // namespace

LimitCheck CheckValue(const ChannelLimits& limits, int channel, double value) {
  if (!ShowsNumber(kChannels[channel].display)) {
    // Word channels are matched on the exact text the grid shows; red words are tried first, so a
    // word in both lists is red.
    const std::string word = FormatChannelValue(channel, value);
    if (Listed(limits.red_words, word)) return {LimitState::kRed, LimitKey::kRed};
    if (Listed(limits.yellow_words, word)) return {LimitState::kYellow, LimitKey::kYellow};
    return {};
  }
  const double shown = ShownValue(channel, value);
  // Red is tested before yellow, so a value past both limits on one side reports red. The
  // comparisons are strict, so a value equal to a limit is within it.
  if (limits.red_low && shown < *limits.red_low) return {LimitState::kRed, LimitKey::kRedLow};
  if (limits.red_high && shown > *limits.red_high) return {LimitState::kRed, LimitKey::kRedHigh};
  if (limits.yellow_low && shown < *limits.yellow_low) {
    return {LimitState::kYellow, LimitKey::kYellowLow};
  }
  if (limits.yellow_high && shown > *limits.yellow_high) {
    return {LimitState::kYellow, LimitKey::kYellowHigh};
  }
  return {};
}

LimitTracker::LimitTracker(const HealthLimits& limits) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const ChannelLimits& channel_limits = limits.channels[channel];
    if (!channel_limits.Any()) continue;
    const Channel& entry = kChannels[channel];
    Watched& watched = watched_.emplace_back();
    watched.channel = channel;
    // A payload_byte of 0 gives -1, which Step reads as a channel taking no byte.
    watched.byte_index = entry.payload_byte - 1;
    // A persistence below 1 is treated as 1, so each out-of-limits frame shows at once.
    watched.persistence = std::max(channel_limits.persistence, 1);
    for (int byte = 0; byte < 256; ++byte) {
      const LimitCheck check = CheckValue(channel_limits, channel, ChannelValue(entry, byte));
      ByteCheck& by_byte = watched.by_byte[byte];
      by_byte.state = check.state;
      by_byte.red_key = check.state == LimitState::kRed ? check.crossed : LimitKey::kNone;
      // For a red byte, yellow_key names the yellow limit on the same side when that limit is set.
      // When persistence lets only yellow show, the text then names yellow_low rather than
      // red_low. Without that yellow limit, the red key is kept.
      by_byte.yellow_key = check.crossed;
      if (check.crossed == LimitKey::kRedLow && channel_limits.yellow_low) {
        by_byte.yellow_key = LimitKey::kYellowLow;
      } else if (check.crossed == LimitKey::kRedHigh && channel_limits.yellow_high) {
        by_byte.yellow_key = LimitKey::kYellowHigh;
      }
    }
    limited_channels_.push_back(channel);
  }
}

void LimitTracker::Reset() {
  for (Watched& watched : watched_) watched.yellow_run = watched.red_run = 0;
  checks_ = {};
}

void LimitTracker::TakeUp(const FrameChecks& told) {
  for (Watched& watched : watched_) {
    const LimitState state = told[watched.channel].state;
    // Setting a run to persistence - 1 means the next out-of-limits frame reaches persistence and
    // keeps the told state at once.
    watched.yellow_run = state >= LimitState::kYellow ? watched.persistence - 1 : 0;
    watched.red_run = state == LimitState::kRed ? watched.persistence - 1 : 0;
  }
}

template <class ByteAt>
const FrameChecks& LimitTracker::Step(const ByteAt& byte_at) {
  for (Watched& watched : watched_) {
    const int byte = watched.byte_index < 0 ? 0 : byte_at(watched.byte_index);
    const ByteCheck& check = watched.by_byte[byte];
    const auto run_on = [&](int run, bool out) {
      // Runs stop counting at persistence and drop to 0 on any frame within limits, so a long run
      // is never needed to recover.
      return out ? std::min(run + 1, watched.persistence) : 0;
    };
    // Red frames also count towards the yellow run. With persistence 2, a yellow frame followed by
    // a red frame gives yellow_run 2 and red_run 1. The second frame therefore shows yellow, named
    // by the red byte's yellow_key.
    watched.yellow_run = run_on(watched.yellow_run, check.state >= LimitState::kYellow);
    watched.red_run = run_on(watched.red_run, check.state == LimitState::kRed);
    LimitCheck& shown = checks_[watched.channel];
    if (watched.red_run == watched.persistence) {
      shown = {LimitState::kRed, check.red_key};
    } else if (watched.yellow_run == watched.persistence) {
      shown = {LimitState::kYellow, check.yellow_key};
    } else {
      shown = {};
    }
  }
  return checks_;
}

const FrameChecks& LimitTracker::Push(const RawBytes& raw_bytes) {
  return Step([&raw_bytes](int index) { return raw_bytes[index]; });
}

const FrameChecks& LimitTracker::PushPayload(std::string_view payload_text) {
  return Step([payload_text](int index) { return PayloadByte(payload_text, index); });
}

}  // namespace zarvo
