/*
 * Finds the live program next to the running executable and replaces this process with it.
 * FindLiveProgram resolves /proc/self/exe and tries two folders. RunLiveProgram passes on the same
 * arguments through execv and returns only when the exec fails.
 */
#include "cli/live_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "cli/decode_command.h"

namespace zarvo::cli {

// Candidates are tried in order: the executable's own folder, then that folder joined with the
// ZARVO_BIN_TO_LIBEXEC path. The first one this process may execute wins. The result is empty when
// /proc/self/exe cannot be read.
std::string FindLiveProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / kLiveProgramName,
        folder / ZARVO_BIN_TO_LIBEXEC / kLiveProgramName}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
  }
  return {};
}

int RunLiveProgram(std::span<const std::string> args, std::ostream& err) {
  const std::string program = FindLiveProgram();
  if (program.empty()) {
    err << "zarvo-decode: the live modes need " << kLiveProgramName
        << ", which is not installed beside zarvo-decode\n";
    return kExitFileFailed;
  }
  // argv[0] is "zarvo-decode" rather than the live program's path. The const_cast only fits
  // execv's signature, since execv does not modify its arguments.
  std::vector<char*> argv;
  std::string name = "zarvo-decode";  // the name its messages go by
  argv.push_back(name.data());
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Buffered text in `err` would be lost when the process image is replaced.
  err.flush();
  ::execv(program.c_str(), argv.data());
  // Only reached when execv failed, so errno still holds its reason.
  err << "zarvo-decode: " << program << " could not be started: " << std::strerror(errno) << '\n';
  return kExitFileFailed;
}

}  // namespace zarvo::cli
