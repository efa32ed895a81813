/*
 * Gives the system clock, or, when ZARVO_TEST_START_TIME parses, a clock that starts there and
 * advances with the steady clock from the call.
 */
#include "live_cli/test_clock.h"

#include <cstdlib>

#include "decoder/utc_time.h"

namespace zarvo::cli {

Clock LiveClock() {
  const char* start_text = std::getenv("ZARVO_TEST_START_TIME");
  const std::optional<UtcSeconds> start =
      start_text == nullptr ? std::nullopt : ParseUtcArgument(start_text);
  // An unset or unparseable value falls back to system time.
  if (!start) return std::chrono::system_clock::now;
  const auto began = std::chrono::steady_clock::now();
  return [start = *start, began] {
    return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::steady_clock::now() - began);
  };
}

}  // namespace zarvo::cli
