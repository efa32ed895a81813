#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "share/http_client.h"
#include "share/share_service.h"

namespace zarvo::cli {

// zarvo-decode share [--archive FILE] [--config FILE] [--once] [--backlog]:
// sends what waits in the archive to the destinations the station settings
// enable, once or as frames arrive (until SIGINT or SIGTERM). `args` follow
// the word "share". Exit status 0 when all that could be sent was delivered
// or refused, 1 when a destination could not take it (it keeps waiting) or
// a file failed, 2 for wrong usage or settings that cannot be used.
int RunShareCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const HttpClientFactory& make_client);

}  // namespace zarvo::cli
