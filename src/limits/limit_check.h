#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "decoder/channel_table.h"
#include "decoder/payload.h"
#include "limits/health_limits.h"

namespace zarvo {

// A channel's state at one frame and the limit its value crosses there.
struct LimitCheck {
  LimitState state = LimitState::kNormal;
  LimitKey crossed = LimitKey::kNone;

  bool operator==(const LimitCheck&) const = default;
};

// The checks of one frame, by channel number.
using FrameChecks = std::array<LimitCheck, kChannelCount>;

// A value on its own, before persistence, compared as the grid shows it:
// FormatChannelValue read back, so a box that reads 6.00 is inside a limit
// of 6.00 whatever the digits beyond. A value equal to a limit is inside it.
LimitCheck CheckValue(const ChannelLimits& limits, int channel, double value);

// The states of one load or live session, fed its frames in order (load
// order, or order of arrival). A state shows only when the frame and the
// persistence - 1 frames before it are all at least that far out of limits.
//
//   LimitTracker tracker(limits);          // at the start of a load or session
//   const FrameChecks& checks = tracker.Push(DecodePayload(payload_text));
//
// Every channel's value comes from one payload byte, so each channel's checks
// are worked out once for all 256 byte values.
class LimitTracker {
 public:
  explicit LimitTracker(const HealthLimits& limits);

  // Forgets the frames seen, for a new load.
  void Reset();
  // Takes up from the states told under other limits, read anew meanwhile:
  // a channel told yellow or red counts as that far out for the
  // persistence - 1 frames before, so the next frame still out of the new
  // limits keeps its state rather than waiting out the persistence again.
  void TakeUp(const FrameChecks& told);

  // The checks of the next frame. Valid until the next Push or Reset.
  const FrameChecks& Push(const RawBytes& raw_bytes);
  // The same from the frame's payload text, of which only the bytes of the
  // limited channels are read.
  const FrameChecks& PushPayload(std::string_view payload_text);

  // The channels that have limits, in channel order; all others stay normal.
  std::span<const int> LimitedChannels() const { return limited_channels_; }

 private:
  // One byte value's check, and the limit to name when persistence lets
  // only a lesser state show (a value below red_low is also below yellow_low).
  struct ByteCheck {
    LimitState state = LimitState::kNormal;
    LimitKey red_key = LimitKey::kNone;
    LimitKey yellow_key = LimitKey::kNone;
  };
  struct Watched {
    int channel = 0;
    int byte_index = -1;  // into RawBytes; -1 for a channel that takes no byte
    int persistence = 1;
    int yellow_run = 0;  // frames in a row at least yellow, counted up to persistence
    int red_run = 0;
    std::array<ByteCheck, 256> by_byte{};
  };

  template <class ByteAt>
  const FrameChecks& Step(const ByteAt& byte_at);

  std::vector<Watched> watched_;
  std::vector<int> limited_channels_;
  FrameChecks checks_{};
};

}  // namespace zarvo
