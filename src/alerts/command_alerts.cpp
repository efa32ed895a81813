/*
 * Runs the alert program once per event, one at a time on a single worker thread. Send queues a
 * copy under the mutex and wakes the worker. Work takes one event at a time and hands it to Run,
 * which starts the program with posix_spawn: its environment is this process's minus any ZARVO_*
 * entries plus the event's, standard input is /dev/null, standard output goes to standard error,
 * and it gets a process group of its own. Run polls for the exit every 20 ms on the same condition
 * variable, so the destructor's stop cuts the wait short. On a stop or at the time limit, the
 * whole group is killed. Work tells the first failure and the recovery through on_note_, tracked
 * in failing_.
 */
#include "alerts/command_alerts.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

// POSIX defines environ but no header included here declares it.
extern char** environ;

namespace zarvo {
namespace {

// Events beyond this wait no more: a command that hangs each time would
// otherwise queue a day of them.
constexpr std::size_t kMaxQueuedEvents = 100;

constexpr auto kPollPause = std::chrono::milliseconds(20);

// This process's environment without ZARVO_* names, then the event's.
std::vector<std::string> EnvironmentFor(const AlertEvent& event) {
  std::vector<std::string> entries;
  // Inherited ZARVO_ entries are dropped so that a stale parent value cannot stand in for one the
  // event leaves out, such as ZARVO_CHANNEL on a pass event.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "ZARVO_", 6) != 0) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : AlertEnvironment(event)) entries.push_back(name + "=" + value);
  return entries;
}

std::string ExitText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return std::string("ended by signal ") + ::strsignal(WTERMSIG(status));
}

}  // namespace

CommandAlerts::CommandAlerts(std::string program, AlertNoteCallback on_note,
                             CommandAlertTiming timing)
    : program_(std::move(program)), on_note_(std::move(on_note)), timing_(timing) {
  // Every member is initialized before the thread starts, so Work sees a complete object.
  worker_ = std::thread([this] { Work(); });
}

CommandAlerts::~CommandAlerts() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the lock so that the wait predicates in Work and Run are sure to see
    // it after the notify.
    stopping_ = true;
  }
  wake_.notify_all();
  // A command still running is killed within one poll pause, so the join does not wait out the
  // time limit.
  worker_.join();
}

void CommandAlerts::Send(const AlertEvent& event) {
  {
    std::lock_guard lock(mutex_);
    // When 100 events are waiting, the oldest is dropped so the newest is always kept.
    if (queue_.size() >= kMaxQueuedEvents) queue_.pop_front();
    queue_.push_back(event);
  }
  wake_.notify_all();
}

bool CommandAlerts::Stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void CommandAlerts::Work() {
  for (;;) {
    AlertEvent event;
    {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wakes. stopping_ is tested before the queue, so
      // queued events are dropped on a stop.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      event = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run is called outside the lock, so Send never waits for a command to finish.
    const std::string failure = Run(event);
    if (!failure.empty() && Stopping()) return;  // ended by the stop, no failure of its own
    // A note is sent only when the outcome changes: failing, failing, then working gives one
    // failure note and one "works again".
    if (!failure.empty() && !failing_) {
      on_note_("the alert command " + program_ + " " + failure +
               "; told once until it works again");
    } else if (failure.empty() && failing_) {
      on_note_("the alert command " + program_ + " works again");
    }
    failing_ = !failure.empty();
  }
}

std::string CommandAlerts::Run(const AlertEvent& event) {
  const std::vector<std::string> environment = EnvironmentFor(event);
  std::vector<char*> envp;
  // The pointers point into `environment`, which lives until Run returns and so outlasts the spawn
  // call.
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program_.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Standard output may carry frame lines to a pipe: the command's goes with the messages.
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that what it starts in turn is ended with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Signals ignored in this process would stay ignored across exec; these three are reset to their
  // defaults in the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The spawning thread's signal mask would otherwise be inherited; the child starts with none
  // blocked.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number instead of setting errno.
  if (error != 0) return std::string("could not be started: ") + std::strerror(error);

  const auto deadline = std::chrono::steady_clock::now() + timing_.limit;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child is still running.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    bool stopping = false;
    {
      std::unique_lock lock(mutex_);
      // The wait doubles as a 20 ms sleep that the destructor's notify cuts short; it returns true
      // only once stopping_ is set.
      stopping = wake_.wait_for(lock, kPollPause, [this] { return stopping_; });
    }
    // A negative pid signals the whole process group. The blocking waitpid then reaps the child.
    if (stopping || std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // Whole seconds of the limit, so 30000 ms gives "30 s". The same text comes back on a stop,
      // where Work discards it.
      return "was ended after " + std::to_string(timing_.limit.count() / 1000) + " s";
    }
  }
  // Only an exit with status 0 counts as success; a nonzero status or a signal is a failure.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return "failed: " + ExitText(status);
}

}  // namespace zarvo
