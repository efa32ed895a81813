/*
 * Turns a channel's table entry into a caption and a payload byte into a physical value using the
 * formulas below.
 */
#include "decoder/channel_table.h"

namespace zarvo {

// channel must be 0 to 33; the std::array subscript does not check it.
std::string ChannelCaption(int channel) {
  const Channel& entry = kChannels[channel];
  std::string caption(entry.name);
  if (!entry.unit.empty()) caption.append(" (").append(entry.unit).append(")");
  return caption;
}

// Example: battery voltage at byte 255 is 5.25 * 2.1 = 11.025 V; temperature at byte 100 is
// (2.0588 - 0.44) * 100, about 161.88 C.
double Convert(Conversion conversion, double b) {
  switch (conversion) {
    case Conversion::kRaw:
      return b;
    case Conversion::kTemperature:
      return (b / 255 * 5.25 - 0.44) * 100;
    case Conversion::kBatteryVoltage:
      return b / 255 * 5.25 * 2.1;
    case Conversion::kBatteryCurrent:
      return 1000 * (b / 255 * 5.25 - 1.48) / 1.8;
    case Conversion::kMcuCurrent:
      return 1000 * b * 5.25 / 255 / 25.2;
    case Conversion::kVolts:
      return b * 5.25 / 255;
    case Conversion::kPowerMcuCurrent:
      return b * 5.25 / 255 * 1000 / 15;
    case Conversion::kDoubledVolts:
      return b * 5.25 / 255 * 2;
    case Conversion::kCommCurrent:
      return b * 5.25 / 255 * 1000 / 4.5;
    case Conversion::kMspCurrent:
      return b * 5.25 / 255 * 1000 / 25.2;
    case Conversion::kAlwaysZero:
      return 0;
  }
  // Reached only by a value outside the enumerators, such as one cast from an int; it gives 0.
  return 0;
}

}  // namespace zarvo
