#pragma once

#include <array>
#include <string>

#include "decoder/channel_table.h"
#include "support/kiss_log_builder.h"

namespace zarvo::testing {

// Two telemetry payloads whose 40 bytes all differ, with the 34 texts the grid
// shows for each, written out by hand from the channel table and its formulas
// (not computed with the code under test): a swapped byte, a wrong formula or
// a wrong display kind shows.
struct HandCheckedPayload {
  std::array<int, kPayloadByteCount> bytes;
  std::array<const char*, kChannelCount> texts;
  const char* stamp;
};

inline const HandCheckedPayload kTwoPayloads[] = {
    {{48, 5,  4,  3,   2,   1,   17,  51, 88, 125, 162, 199, 236, 17,  54, 91, 255, 255, 0,   239,
      20, 57, 94, 131, 168, 205, 242, 23, 60, 97,  134, 171, 208, 245, 26, 63, 100, 1,   174, 211},
     {"48.00",  "61.00",  "137.18",  "5.40", "289.53", "1453.92", "192.81", "13.89",  "54",
      "91",     "OPEN",   "COM A",   "WAKE", "4.92",   "0.00",    "78.24",  "3.87",   "599.35",
      "6.92",   "937.91", "1107.19", "0.00", "0.00",   "155.71",  "231.88", "308.06", "384.24",
      "200.16", "26",     "63",      "100",  "SLEEP",  "174",     "211"},
     "2026-12-13 03:30:00"},
    {{253, 59, 58,  23,  31,  12, 26, 112, 165, 218, 15, 68,  121, 174, 227, 24, 254, 0, 1,   236,
      33,  86, 139, 192, 245, 42, 95, 148, 201, 254, 51, 104, 157, 210, 7,   60, 113, 0, 219, 16},
     {"253.00", "186.59", "295.71", "9.43",  "-13.12", "-44.44", "98.86",  "142.16", "227",
      "24",     "ERR",    "COM B",  "SLEEP", "4.86",   "0.00",   "118.04", "5.72",   "878.43",
      "10.09",  "192.16", "434.64", "0.00",  "0.00",   "478.94", "61.00",  "170.12", "279.24",
      "171.57", "7",      "60",     "113",   "WAKE",   "219",    "16"},
     "2026-12-13 03:30:07"},
};

// The log of tests/data/two-frames.kss: each payload after its stamp.
inline std::string TwoFramesLog() {
  KissLogBuilder log;
  for (const HandCheckedPayload& payload : kTwoPayloads) {
    log.Stamp(payload.stamp).Telemetry(payload.bytes);
  }
  return log.bytes();
}

}  // namespace zarvo::testing
