#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "cli/live_program.h"

int main(int argc, char** argv) {
  // A closed standard stream keeps its number taken, so that no file opened
  // later (a report, a log) takes it and receives the output; what is
  // written there fails as it should.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) < 0) {
      ::open(fd == STDIN_FILENO ? "/dev/null" : "/dev/full",
             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
  // Only the decimal separator is taken from the user's locale, as the
  // window takes it from its own; nothing else depends on the locale.
  std::setlocale(LC_NUMERIC, "");
  const std::string decimal_separator = std::localeconv()->decimal_point;

  // Nothing here mixes C stdio with the streams, and unsynced streams buffer.
  std::ios::sync_with_stdio(false);

  const std::vector<std::string> args(argv + 1, argv + argc);
  return zarvo::cli::RunDecodeCommand(args, std::cout, std::cerr, decimal_separator,
                                      [](std::span<const std::string> live_args) {
                                        return zarvo::cli::RunLiveProgram(live_args, std::cerr);
                                      });
}
