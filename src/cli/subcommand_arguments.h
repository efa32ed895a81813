#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarvo::cli {

// How one subcommand (archive import, orbit passes, …) takes its arguments.
struct SubcommandArguments {
  std::function<bool(std::string_view option)> takes;
  // An option it takes that has no value ("--missed").
  std::function<bool(std::string_view option)> is_flag = [](std::string_view) { return false; };
  // Sets an option it takes; the usage fault's words, or none.
  std::function<std::optional<std::string>(std::string_view option, const std::string& value)>
      set_option;
  // Takes an argument that is no option; false when it takes none such.
  std::function<bool(const std::string& argument)> take_argument;
};

struct SubcommandRead {
  bool help = false;
  std::optional<std::string> fault;  // the usage fault's words
};

// Reads a subcommand's arguments, args[0] being its name, the same way for
// every subcommand: -h or --help, "--name VALUE" or "--name=VALUE" for an
// option it takes, "--name" for a flag (set with an empty value), and
// anything else as a plain argument.
SubcommandRead ReadSubcommandArguments(std::span<const std::string> args,
                                       const SubcommandArguments& subcommand);

}  // namespace zarvo::cli
