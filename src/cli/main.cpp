#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/decode_command.h"

int main(int argc, char** argv) {
  // Only the separator is taken from the user's locale; numbers are formatted
  // under the "C" locale, whose "." the formatting code expects.
  std::setlocale(LC_NUMERIC, "");
  const std::string decimal_separator = std::localeconv()->decimal_point;
  std::setlocale(LC_NUMERIC, "C");

  // Nothing here mixes C stdio with the streams, and unsynced streams buffer.
  std::ios::sync_with_stdio(false);

  const std::vector<std::string> args(argv + 1, argv + argc);
  return zarvo::cli::RunDecodeCommand(args, std::cout, std::cerr, decimal_separator);
}
