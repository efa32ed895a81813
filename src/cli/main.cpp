#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "cli/live_program.h"

int main(int argc, char** argv) {
  // Only the decimal separator is taken from the user's locale, as the
  // window takes it from its own; nothing else depends on the locale.
  std::setlocale(LC_NUMERIC, "");
  const std::string decimal_separator = std::localeconv()->decimal_point;

  // Nothing here mixes C stdio with the streams, and unsynced streams buffer.
  std::ios::sync_with_stdio(false);

  const std::vector<std::string> args(argv + 1, argv + argc);
  return zarvo::cli::RunDecodeCommand(
      args, std::cout, std::cerr, decimal_separator,
      [](std::span<const std::string> live_args) {
        return zarvo::cli::RunLiveProgram(live_args, std::cerr);
      });
}
