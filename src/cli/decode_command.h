#pragma once

#include <functional>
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

// Runs the live modes on the same arguments; returns the exit status.
using LiveRunner = std::function<int(std::span<const std::string> args)>;

// Runs zarvo-decode on the arguments after the program name, writing results
// to `out` and messages to `err`; returns the exit status. The report and the
// CSV file write numbers with `decimal_separator` (the user's, which main
// takes from the locale); --dump always uses ".". The live modes, which need
// the event loop of the live program, go to `run_live`.
int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     std::string_view decimal_separator, const LiveRunner& run_live);

}  // namespace zarvo::cli
