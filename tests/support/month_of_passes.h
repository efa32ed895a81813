#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "decoder/channel_table.h"
#include "decoder/utc_time.h"
#include "support/kiss_log_builder.h"

namespace zarvo::testing {

// November 2026 as a station logs it, a log a day in `folder`, in no order:
// six passes a day of 15 minutes, a frame each 10 seconds, battery voltage
// (channel 3) and current (5) at random; the last pass of a day may run past
// midnight.
inline std::vector<std::filesystem::path> WriteMonthOfPasses(const std::filesystem::path& folder) {
  std::mt19937 random(30);
  const UtcSeconds month = *ParseUtcArgument("2026-11-01T00:00:00");
  int tag = 0;
  std::vector<std::filesystem::path> logs;
  for (int day = 0; day < 30; ++day) {
    KissLogBuilder log;
    for (int pass = 0; pass < 6; ++pass) {
      const UtcSeconds start = month + std::chrono::days{day} + std::chrono::hours{4 * pass} +
                               std::chrono::minutes{static_cast<int>(random() % 235)};
      for (int frame = 0; frame < 90; ++frame) {
        std::array<int, kPayloadByteCount> bytes{};
        bytes[0] = ++tag % 256;  // a frame of its own
        bytes[1] = tag / 256;
        for (const int channel : {3, 5}) {
          bytes[kChannels[channel].payload_byte - 1] = static_cast<int>(random() % 256);
        }
        log.Stamp(UtcStampText(start + std::chrono::seconds{10 * frame})).Telemetry(bytes);
      }
    }
    logs.push_back(folder / ("2026-11-" + std::to_string(day + 1) + ".kss"));
    log.WriteTo(logs.back());
  }
  std::shuffle(logs.begin(), logs.end(), random);
  return logs;
}

}  // namespace zarvo::testing
