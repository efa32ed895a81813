#pragma once

#include <QByteArray>
#include <array>

#include "decoder/channel_table.h"
#include "support/kiss_log_builder.h"

namespace zarvo::testing {

inline constexpr int kBattVoltageChannel = 3;

// A telemetry frame as a TNC sends it: every payload byte 0 but Batt
// Voltage's, which is `battery_byte`.
inline QByteArray BatteryFrame(int battery_byte) {
  std::array<int, kPayloadByteCount> bytes{};
  bytes[kChannels[kBattVoltageChannel].payload_byte - 1] = battery_byte;
  return QByteArray::fromStdString(KissLogBuilder().Telemetry(bytes).bytes());
}

}  // namespace zarvo::testing
