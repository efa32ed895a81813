#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "cli/archive_forget_command.h"

namespace zarvo::cli {

using ArchiveClock = std::function<std::chrono::system_clock::time_point()>;

// Runs "zarvo-decode archive SUBCOMMAND ...": `args` are the arguments after
// the word "archive". Results go to `out`, messages (each beginning
// "zarvo-decode: ") to `err`. Returns the exit status: 0 success, 1 a file or
// the archive could not be read or written, 2 wrong usage.
// `now` ends the passes predicted for the rule (and those --missed lists);
// `ask` asks whether to forget.
int RunArchiveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const ArchiveClock& now = std::chrono::system_clock::now,
                      const ArchiveQuestion& ask = AskOnTerminal);

std::string_view ArchiveUsage();

}  // namespace zarvo::cli
