#pragma once

#include <string>

namespace zarvo {

// Why a file could not be read or written: the one way the core reports a
// failed file operation, to the window and the command line alike.
struct FileError {
  std::string path;
  std::string action;  // what was attempted, as a past participle: "read", "written"
  std::string reason;  // the system's words, e.g. "Permission denied"

  // "PATH could not be ACTION: REASON"
  std::string Message() const { return path + " could not be " + action + ": " + reason; }
};

}  // namespace zarvo
