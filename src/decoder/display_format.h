#pragma once

#include <string>
#include <string_view>

#include "decoder/channel_table.h"

namespace zarvo {

// Writes a channel value the way the grid shows it. The decimal separator is
// the user's (the window passes its locale's); the report and the CSV file
// use the same texts.
//
// Two decimals round the value's 15-significant-digit decimal form half away
// from zero, so a value the formula gives as 0.735 shows as 0.74 even though
// the nearest double lies just below it.
std::string FormatValue(DisplayKind kind, double value, std::string_view decimal_separator = ".");

// An angle in degrees with one decimal, as elevations are told.
std::string FormatDegrees(double degrees, std::string_view decimal_separator = ".");

// Whether the grid shows a number (the other kinds show a word such as "OPEN").
constexpr bool ShowsNumber(DisplayKind kind) {
  return kind == DisplayKind::kTwoDecimals || kind == DisplayKind::kWholeNumber;
}

inline std::string FormatChannelValue(int channel, double value,
                                      std::string_view decimal_separator = ".") {
  return FormatValue(kChannels[channel].display, value, decimal_separator);
}

}  // namespace zarvo
