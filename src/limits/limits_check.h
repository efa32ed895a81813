#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/log_loader.h"
#include "limits/health_limits.h"

namespace zarvo {

// The exit status of zarvo-decode --check. A log that could not be read
// outweighs values out of limits: the check did not see all it was asked to.
enum CheckExit : int {
  kCheckInLimits = 0,
  kCheckLogUnread = 1,
  kCheckUnusable = 2,  // a usage error, or a limits file that cannot be used
  kCheckOutOfLimits = 3,
};

enum class CheckFormat { kTsv, kJson };

// One channel out of limits at one frame.
struct CheckLine {
  long long frame_number = 0;  // among all telemetry frames of the logs, from 1
  std::string_view stamp;      // bytes, as the log holds them
  int channel = 0;
  std::string_view value;  // as the grid shows it, with "."
  LimitState state = LimitState::kNormal;
  std::string_view limit;  // the limit crossed, as CrossedLimitText writes it
};

// Appends one line of the check, line feed included:
//   tsv   frame, stamp, channel, value, state and limit, tab-separated:
//         "12\t2017-05-07 08:40:55\tBatt Voltage\t5.92\tred\tred_low 6.00"
//   json  {"frame":12,"stamp":"...","channel":"Batt Voltage","value":5.92,
//          "state":"red","limit":"red_low 6.00"}, a word value as a string.
// The stamp is written as --dump writes it.
void AppendCheckLine(CheckFormat format, const CheckLine& line, std::string& out);

// What a check of some logs found.
struct CheckResult {
  std::vector<LogRead> reads;  // one per log read, in order: for LogReadNotice and errors
  long long frames = 0;        // telemetry frames checked
  long long yellow_lines = 0;
  long long red_lines = 0;

  bool LogUnread() const;
  // kCheckLogUnread, else kCheckOutOfLimits, else kCheckInLimits.
  CheckExit Exit() const;
};

// Checks every telemetry frame of the logs, read in LogNameLess order as
// every load is (frames beyond the table's 1000 too), and writes a line to
// `out` for each channel out of limits at each frame, in frame and channel
// order. Stops at the first log that cannot be read, as --dump does.
CheckResult CheckLogs(const HealthLimits& limits, std::span<const std::string> paths,
                      CheckFormat format, std::ostream& out);

}  // namespace zarvo
