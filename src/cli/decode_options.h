#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "decoder/dump_lines.h"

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
  DumpFormat format = DumpFormat::kTsv;
  std::string listen;           // HOST:PORT of a KISS TCP server
  std::string listen_serial;    // DEVICE[:SPEED]
  std::string follow;           // a log another program appends to
  std::string record;           // where live reception records its log
  std::string record_dir;       // else the folder of its logs, one per UTC day
  bool check = false;           // print the values out of limits
  std::string limits;           // the limits file; empty: the default one (--check only)
  bool archive_frames = false;  // the live modes keep every frame in the archive
  std::string archive;          // the archive; empty: the default one
  bool share = false;           // share what is archived as it arrives
  std::string config;           // the station settings; empty: the default ones
  bool orbit = false;           // each frame line tells where the satellite was
  bool alerts = false;          // the live modes send the alerts station.ini asks for

  // Reads from a TNC or a growing log instead of reading files once.
  bool Live() const { return !listen.empty() || !listen_serial.empty() || !follow.empty(); }
};

struct UsageError {
  std::string message;
};

// Reads the arguments after the program name. Checks that need the loaded
// frames (the range of --frame) are left to the caller.
std::variant<DecodeOptions, UsageError> ParseDecodeArguments(std::span<const std::string> args);

std::string_view DecodeUsage();

}  // namespace zarvo::cli
