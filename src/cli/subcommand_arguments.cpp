/*
 * Reads a subcommand's arguments left to right from args[1], handing each to the callbacks of
 * SubcommandArguments. It stops at the first fault and returns its words together with the help
 * flag as read so far.
 */
#include "cli/subcommand_arguments.h"

namespace zarvo::cli {

SubcommandRead ReadSubcommandArguments(std::span<const std::string> args,
                                       const SubcommandArguments& subcommand) {
  SubcommandRead read;
  // Stores the fault's words and returns a copy of the result, so each fault ends the reading at
  // once.
  const auto fault = [&read](std::string words) {
    read.fault = std::move(words);
    return read;
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      read.help = true;
    } else if (arg.starts_with("--")) {
      // The split is at the first '=', so "--to=a=b" gives the value "a=b".
      const std::size_t equals = arg.find('=');
      const std::string option = arg.substr(0, equals);
      if (!subcommand.takes(option)) {
        return fault("'" + args[0] + "' takes no option '" + option + "'");
      }
      std::string value;
      if (subcommand.is_flag(option)) {
        if (equals != std::string::npos) return fault(option + " takes no value");
      } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even when it starts with "--": "--archive
        // --help" names the archive "--help".
        value = args[++i];
      } else {
        return fault(option + " needs a value");
      }
      if (auto words = subcommand.set_option(option, value)) return fault(std::move(*words));
    } else if (!subcommand.take_argument(arg)) {
      return fault("unexpected argument '" + arg + "'");
    }
  }
  return read;
}

}  // namespace zarvo::cli
