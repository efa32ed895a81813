#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarvo::cli {

// What the command line of zarvo-decode asks for.
struct DecodeOptions {
  std::vector<std::string> files;  // as given; loaded in SortedLogFiles order
  bool write_tlm = false;
  bool write_csv = false;
  bool dump = false;
  bool help = false;
  bool version = false;
  std::optional<int> frame;  // the frame shown in the report's table
};

struct UsageError {
  std::string message;
};

// Reads the arguments after the program name. Checks that need the loaded
// frames (the range of --frame) are left to the caller.
std::variant<DecodeOptions, UsageError> ParseDecodeArguments(std::span<const std::string> args);

std::string_view DecodeUsage();

}  // namespace zarvo::cli
