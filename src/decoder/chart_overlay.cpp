/*
 * Plans the channels the chart overlays. ValueAxisSides places each channel on the left or right
 * axis by its unit, and OverlayChannel uses it to decide whether a clicked channel may join,
 * building the refusal note when it may not. Both index kChannels, so channel numbers must be 0 to
 * 33.
 */
#include "decoder/chart_overlay.h"

#include <algorithm>

#include "decoder/channel_table.h"

namespace zarvo {
namespace {

std::string UnitName(std::string_view unit) {
  return unit.empty() ? std::string("no unit") : std::string(unit);
}

std::string NotAddedNote(int channel, std::string_view reason) {
  return std::string(kChannels[channel].name) + " not added to the chart: " + std::string(reason);
}

}  // namespace

std::optional<std::vector<AxisSide>> ValueAxisSides(const std::vector<int>& channels) {
  std::vector<AxisSide> sides;
  // Distinct units in the order first seen; "" counts as one.
  std::vector<std::string_view> units;  // left first
  for (int channel : channels) {
    const std::string_view unit = kChannels[channel].unit;
    auto known = std::find(units.begin(), units.end(), unit);
    if (known == units.end()) {
      if (units.size() == 2) return std::nullopt;
      known = units.insert(units.end(), unit);
    }
    // Example: Batt Voltage (V), Batt Current (mA), Solar Cell Volts (V) give left, right, left;
    // adding a C channel would make a third unit and give nullopt.
    sides.push_back(known == units.begin() ? AxisSide::kLeft : AxisSide::kRight);
  }
  return sides;
}

OverlayChange OverlayChannel(const std::vector<int>& channels, int channel) {
  // With nothing plotted, the clicked channel becomes the selected one.
  if (channels.empty()) return {{channel}, {}};
  const auto plotted = std::find(channels.begin(), channels.end(), channel);
  // Clicking the selected channel leaves the set as it is.
  if (plotted == channels.begin()) return {channels, {}};
  if (plotted != channels.end()) {
    std::vector<int> fewer = channels;
    fewer.erase(fewer.begin() + (plotted - channels.begin()));
    return {fewer, {}};
  }
  // The count is checked before the axes, so a full chart is always refused for its four lines.
  if (static_cast<int>(channels.size()) == kMostPlottedChannels) {
    return {channels, NotAddedNote(channel, "it shows four channels at most")};
  }
  std::vector<int> more = channels;
  more.push_back(channel);
  if (!ValueAxisSides(more)) {
    const std::string left = UnitName(kChannels[channels.front()].unit);
    std::string right;
    // A refusal here means exactly two units are plotted, so the last unit unlike the left one is
    // the right one. Example: V and mA plotted, click Batt Temp 1, note ends "(C) would need a
    // third value axis beside V and mA".
    for (int shown : channels) {
      if (UnitName(kChannels[shown].unit) != left) right = UnitName(kChannels[shown].unit);
    }
    return {channels, NotAddedNote(channel, "its unit (" + UnitName(kChannels[channel].unit) +
                                                ") would need a third value axis beside " + left +
                                                " and " + right)};
  }
  return {more, {}};
}

}  // namespace zarvo
