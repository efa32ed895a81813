#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace zarvo::cli {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFileFailed = 1,  // a log could not be read or an output file not written
  kExitUsage = 2,
};

// Runs zarvo-decode on the arguments after the program name, writing results
// to `out` and messages to `err`; returns the exit status. The report and the
// CSV file write numbers with `decimal_separator` (the user's, which main
// takes from the locale); --dump always uses ".".
int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     std::string_view decimal_separator = ".");

}  // namespace zarvo::cli
