#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace zarvo::cli {

// The name of the program that runs the live modes (and what else needs Qt's
// event loop or an HTTP client), so that decoding files loads neither.
inline constexpr char kLiveProgramName[] = "zarvo-decode-live";

// Where the live program is: beside this program in the build tree, or in
// the package's libexec folder once installed. Empty when it is in neither.
std::string FindLiveProgram();

// Replaces this process with the live program, run on the same arguments;
// returns only when that fails, with the exit status after telling why.
int RunLiveProgram(std::span<const std::string> args, std::ostream& err);

}  // namespace zarvo::cli
