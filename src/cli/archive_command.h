#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace zarvo::cli {

// Runs "zarvo-decode archive SUBCOMMAND ...": `args` are the arguments after
// the word "archive". Results go to `out`, messages (each beginning
// "zarvo-decode: ") to `err`. Returns the exit status: 0 success, 1 a file or
// the archive could not be read or written, 2 wrong usage.
int RunArchiveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

std::string_view ArchiveUsage();

}  // namespace zarvo::cli
