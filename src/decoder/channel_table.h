#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo {

inline constexpr int kChannelCount = 34;
inline constexpr int kPayloadByteCount = 40;

// How a payload byte becomes a channel value. All analogue channels share the
// converter scale of 5.25 V for the full byte value 255.
enum class Conversion {
  kRaw,
  kTemperature,
  kBatteryVoltage,
  kBatteryCurrent,
  kMcuCurrent,
  kVolts,
  kPowerMcuCurrent,
  kDoubledVolts,
  kCommCurrent,
  kMspCurrent,
  kAlwaysZero,
};

enum class DisplayKind {
  kTwoDecimals,
  kWholeNumber,
  kAntennaWord,
  kTransmitterWord,
  kWakeWord,
};

struct Channel {
  int number;
  std::string_view name;
  std::string_view unit;
  int payload_byte;  // 1 to 40; 0 for the channels that take no byte
  Conversion conversion;
  DisplayKind display;
  bool grey_text;
};

// The single vocabulary of the program: the grid, the chart, the report and
// the CSV file all take names and units from here.
inline constexpr std::array<Channel, kChannelCount> kChannels{{
    {0, "Status Power MCU", "", 1, Conversion::kRaw, DisplayKind::kTwoDecimals, false},
    {1, "Batt Temp 1", "C", 8, Conversion::kTemperature, DisplayKind::kTwoDecimals, true},
    {2, "Batt Temp 2", "C", 9, Conversion::kTemperature, DisplayKind::kTwoDecimals, false},
    {3, "Batt Voltage", "V", 10, Conversion::kBatteryVoltage, DisplayKind::kTwoDecimals, false},
    {4, "Batt Temp av.", "C", 11, Conversion::kTemperature, DisplayKind::kTwoDecimals, false},
    {5, "Batt Current", "mA", 12, Conversion::kBatteryCurrent, DisplayKind::kTwoDecimals, false},
    {6, "Main MCU Current", "mA", 13, Conversion::kMcuCurrent, DisplayKind::kTwoDecimals, false},
    {7, "Comm MCU Current", "mA", 14, Conversion::kMcuCurrent, DisplayKind::kTwoDecimals, false},
    {8, "Main MCU SEL", "", 15, Conversion::kRaw, DisplayKind::kWholeNumber, false},
    {9, "Comm MCU SEL", "", 16, Conversion::kRaw, DisplayKind::kWholeNumber, false},
    {10, "Antenna deploy", "", 17, Conversion::kRaw, DisplayKind::kAntennaWord, false},
    {11, "COMM System", "", 18, Conversion::kRaw, DisplayKind::kTransmitterWord, false},
    {12, "Status Main MCU", "", 19, Conversion::kRaw, DisplayKind::kWakeWord, false},
    {13, "Solar Cell Volts", "V", 20, Conversion::kVolts, DisplayKind::kTwoDecimals, false},
    {14, "Solar Cell Curr", "mA", 0, Conversion::kAlwaysZero, DisplayKind::kTwoDecimals, true},
    {15, "Power MCU Curr", "mA", 22, Conversion::kPowerMcuCurrent, DisplayKind::kTwoDecimals,
     false},
    {16, "COMM A Voltage", "V", 23, Conversion::kDoubledVolts, DisplayKind::kTwoDecimals, false},
    {17, "COMM A Curr", "mA", 24, Conversion::kCommCurrent, DisplayKind::kTwoDecimals, false},
    {18, "COMM B Voltage", "V", 25, Conversion::kDoubledVolts, DisplayKind::kTwoDecimals, false},
    {19, "COMM B TX Curr", "mA", 26, Conversion::kCommCurrent, DisplayKind::kTwoDecimals, false},
    {20, "COMM B RX Curr", "mA", 27, Conversion::kCommCurrent, DisplayKind::kTwoDecimals, false},
    {21, "+X Panel Temp", "C", 0, Conversion::kAlwaysZero, DisplayKind::kTwoDecimals, true},
    {22, "-X Panel Temp", "C", 0, Conversion::kAlwaysZero, DisplayKind::kTwoDecimals, true},
    {23, "+Y Panel Temp", "C", 30, Conversion::kTemperature, DisplayKind::kTwoDecimals, false},
    {24, "-Y Panel Temp", "C", 31, Conversion::kTemperature, DisplayKind::kTwoDecimals, false},
    {25, "+Z Panel Temp", "C", 32, Conversion::kTemperature, DisplayKind::kTwoDecimals, false},
    {26, "-Z Panel Temp", "C", 33, Conversion::kTemperature, DisplayKind::kTwoDecimals, false},
    {27, "MSP Current", "mA", 34, Conversion::kMspCurrent, DisplayKind::kTwoDecimals, false},
    {28, "MSP SEL", "", 35, Conversion::kRaw, DisplayKind::kWholeNumber, false},
    {29, "SPI Status", "", 36, Conversion::kRaw, DisplayKind::kWholeNumber, false},
    {30, "MSP SEU", "", 37, Conversion::kRaw, DisplayKind::kWholeNumber, false},
    {31, "Status COMM MCU", "", 38, Conversion::kRaw, DisplayKind::kWakeWord, false},
    {32, "Cmd RX COMM B", "", 39, Conversion::kRaw, DisplayKind::kWholeNumber, false},
    {33, "latest Cmd S/N", "", 40, Conversion::kRaw, DisplayKind::kWholeNumber, false},
}};

// The channel's name with its unit, as captions and headings show it: "Batt
// Voltage (V)", or only the name for a channel without a unit.
std::string ChannelCaption(int channel);

// Applies a conversion to a payload byte value (0 to 255), in double
// precision, left to right as the formulas are written.
double Convert(Conversion conversion, double b);

}  // namespace zarvo
