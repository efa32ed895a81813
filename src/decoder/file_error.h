#pragma once

#include <string>
#include <utility>

namespace zarvo {

// Why a file could not be read or written: the one way the core reports a
// failed file operation, to the window and the command line alike.
struct FileError {
  std::string path;
  std::string action;  // what was attempted, as a past participle: "read", "written"
  std::string reason;  // the system's words, e.g. "Permission denied"

  // A file the user made read-only, which is therefore left as it is.
  static FileError ReadOnly(std::string path) { return {std::move(path), {}, "is read-only"}; }

  // "PATH could not be ACTION: REASON", or "PATH is read-only"
  std::string Message() const {
    if (action.empty()) return path + " " + reason;
    return path + " could not be " + action + ": " + reason;
  }
};

}  // namespace zarvo
