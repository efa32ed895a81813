#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo::testing {

// Runs `action` in a forked child and hands back the text it returned, so a
// test can do what would spoil the test runner itself: give up root, mount a
// file system of its own, measure its memory peak. nullopt when the child
// died instead.
inline std::optional<std::string> RunInChild(const std::function<std::string()>& action) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipe_ends[0]);
    const std::string result = action();
    const bool sent =
        ::write(pipe_ends[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    // _exit: the child must not run the runner's exit handlers a second time.
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0) result.append(buffer, static_cast<std::size_t>(count));
    if (count < 0 && errno != EINTR) break;
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

// The text an action hands back when the test cannot be done in this setting.
inline constexpr std::string_view kSkipMark = "skip: ";

// For a process running as root, which may read and write whatever the
// permission bits say: becomes the user "nobody" for good. Does nothing for
// any other user. Returns why it could not, or an empty text.
inline std::string BecomeOrdinaryUser() {
  if (::geteuid() != 0) return {};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::string(kSkipMark) + "there is no user nobody";
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
      ::setuid(nobody->pw_uid) != 0) {
    return std::string(kSkipMark) + "cannot become the user nobody";
  }
  return {};
}

}  // namespace zarvo::testing
