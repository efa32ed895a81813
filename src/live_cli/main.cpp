// The live modes and the sharing of zarvo-decode, which hands its arguments
// over to this program: the only part of the command line that needs Qt or
// an HTTP client.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/decode_command.h"
#include "cli/decode_options.h"
#include "live_cli/live_dump.h"
#include "live_cli/orbit_update.h"
#include "live_cli/share_command.h"
#include "live_cli/station_command.h"
#include "live_cli/test_clock.h"
#include "share/http_client.h"

int main(int argc, char** argv) {
  // Unsyncing lets the C++ streams buffer on their own, so output through them should not be mixed
  // with C stdio calls.
  std::ios::sync_with_stdio(false);
  // argv[0] is dropped, so args holds only the arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // share gets the arguments after the word, while station gets all of them, "station" included.
  if (!args.empty() && args.front() == "share") {
    return zarvo::cli::RunShareCommand(std::span(args).subspan(1), std::cout, std::cerr,
                                       zarvo::MakeCurlHttpClient);
  }
  if (!args.empty() && args.front() == "station") {
    return zarvo::cli::RunStationCommand(args, std::cout, std::cerr, zarvo::MakeCurlHttpClient,
                                         zarvo::cli::LiveClock());
  }
  // orbit update needs both words; any other orbit command falls through to the decode parser and
  // is refused there.
  if (args.size() > 1 && args[0] == "orbit" && args[1] == "update") {
    return zarvo::cli::RunOrbitUpdate(std::span(args).subspan(2), std::cout, std::cerr,
                                      zarvo::MakeCurlHttpClient);
  }
  const auto parsed = zarvo::cli::ParseDecodeArguments(args);
  const auto* options = std::get_if<zarvo::cli::DecodeOptions>(&parsed);
  // A parse failure, or options that name no live mode, is refused: this program runs only what
  // zarvo-decode hands it.
  if (options == nullptr || !options->Live()) {
    std::cerr << "zarvo-decode-live: run by zarvo-decode for --listen, --listen-serial and "
                 "--follow, share, station and orbit update\n";
    return zarvo::cli::kExitUsage;
  }
  return zarvo::cli::RunLiveCommand(*options, std::cout, std::cerr, zarvo::MakeCurlHttpClient,
                                    {.clock = zarvo::cli::LiveClock(), .print_frames = true});
}
