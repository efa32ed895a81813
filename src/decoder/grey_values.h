#pragma once

#include <string_view>

#include "decoder/channel_table.h"

namespace zarvo {

// Why a channel's value is shown in grey, for its box's tool tip; "" for a
// channel shown in the ordinary colour.
constexpr std::string_view GreyValueReason(int channel) {
  const Channel& entry = kChannels[channel];
  if (!entry.grey_text) return {};
  if (entry.conversion == Conversion::kAlwaysZero) {
    return "Grey: the satellite sends no value for this channel; it always reads 0.";
  }
  return "Grey: a sensor not to be relied on; Batt Temp 2 and Batt Temp av. read the battery "
         "too.";
}

// Why every value is grey while reception is silent.
inline constexpr std::string_view kStaleValuesReason =
    "Grey: no packet has come for longer than File → Stale after… allows; these are the last "
    "values received.";

}  // namespace zarvo
