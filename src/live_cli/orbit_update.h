#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "cli/orbit_command.h"
#include "share/share_service.h"

namespace zarvo::cli {

// Element sets are fetched no more often than this: the services that
// publish them update a few times a day and ask to be asked seldom.
inline constexpr std::chrono::hours kElementFetchInterval{12};

// zarvo-decode orbit update [--archive FILE] [--config FILE]: fetches the
// element sets at elements_url of [orbit] in the station settings, unless
// that address was fetched less than kElementFetchInterval ago, and keeps
// the new ones in the archive. `args` follow "orbit update". Exit status 0
// fetched and kept, or not due; 1 no answer, a refusal, sets that do not
// read or an archive that cannot be written; 2 wrong usage, or settings that
// cannot be read or give no address.
int RunOrbitUpdate(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const HttpClientFactory& make_client,
                   const OrbitClock& now = std::chrono::system_clock::now);

}  // namespace zarvo::cli
