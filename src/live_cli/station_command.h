#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "live/live_reception.h"
#include "share/share_service.h"

namespace zarvo::cli {

// zarvo-decode station [--config FILE]: runs what a station runs, from
// station.ini alone, until SIGTERM: listening to the TNC of [listen] with a
// recorded log per UTC day, archiving, sharing with the destinations it
// enables, and the alerts of [alerts]. Its messages are one line each on
// `err`, for the journal. `args` begin with the word "station".
int RunStationCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const HttpClientFactory& make_client, const Clock& clock);

}  // namespace zarvo::cli
