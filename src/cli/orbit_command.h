#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace zarvo::cli {

using OrbitClock = std::function<std::chrono::system_clock::time_point()>;

// Runs "zarvo-decode orbit elements|passes|track ...": `args` follow the word
// "orbit" (`orbit update` fetches over HTTP, so the live program runs it).
// `now` is the default start of passes. Returns the exit status: 0 success, 1 a file or the
// archive could not be used, or there are no elements to compute with, 2
// wrong usage or station settings that cannot be read.
int RunOrbitCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const OrbitClock& now = std::chrono::system_clock::now);

// "FILE: 3 element sets read, 2 new, of satellite 43017" without the "FILE: ".
std::string ElementCountsText(std::size_t read, int added, std::span<const int> satellites);

std::string_view OrbitUsage();

}  // namespace zarvo::cli
