#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "alerts/alert_event.h"

namespace zarvo {

// Tells the front end of a change in how alerts are delivered: one line,
// called on the delivering thread.
using AlertNoteCallback = std::function<void(const std::string& note)>;

struct CommandAlertTiming {
  std::chrono::milliseconds limit{30'000};  // then the command is ended
};

// Starts the alert command for each event, one at a time on a thread of its
// own: the program itself, without a shell or arguments, the event in its
// environment (AlertEnvironment), standard input empty, its output on
// standard error. It is ended (its whole process group) after `limit`. A
// failure is told when it first happens and the recovery once; reception
// never waits for it.
class CommandAlerts {
 public:
  CommandAlerts(std::string program, AlertNoteCallback on_note, CommandAlertTiming timing = {});
  // Ends a command still running; events not started yet are dropped.
  ~CommandAlerts();
  CommandAlerts(const CommandAlerts&) = delete;
  CommandAlerts& operator=(const CommandAlerts&) = delete;

  void Send(const AlertEvent& event);

 private:
  void Work();
  bool Stopping();
  // "" when the command ran and exited with status 0, else why not.
  std::string Run(const AlertEvent& event);

  std::string program_;
  AlertNoteCallback on_note_;
  CommandAlertTiming timing_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<AlertEvent> queue_;
  bool stopping_ = false;
  bool failing_ = false;  // worker thread only
  std::thread worker_;
};

}  // namespace zarvo
