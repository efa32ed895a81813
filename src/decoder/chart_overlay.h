#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// Channels the chart draws over one another at most.
inline constexpr int kMostPlottedChannels = 4;

enum class AxisSide { kLeft, kRight };

// The value axis of each of `channels`, in order: the first channel's unit
// on the left, a second unit on the right. nullopt when the channels have
// more than two units between them. A channel without a unit (the counters
// and status words) counts as a unit of its own.
std::optional<std::vector<AxisSide>> ValueAxisSides(const std::vector<int>& channels);

// What a Ctrl+click on `channel` makes of the plotted `channels` (the
// selected one first): the channel is added, or taken off when it is
// overlaid already. The selected channel stays. A channel that would make a
// fifth line or need a third value axis is refused: `channels` stays as it
// was and `refusal` says why, for the status line.
struct OverlayChange {
  std::vector<int> channels;
  std::string refusal;
};
OverlayChange OverlayChannel(const std::vector<int>& channels, int channel);

}  // namespace zarvo
