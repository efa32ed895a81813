#pragma once

#include <pthread.h>

#include <functional>

namespace zarvo {

// A thread that starts on another core than the one of the thread that
// starts it, where the process may use another, and may move freely once
// running. Left to itself, a new thread waits on its creator's core until an
// idle core takes it over, which may take a millisecond or more on a virtual
// machine: a good part of a count. Joined when destroyed.
class ThreadOnAnotherCore {
 public:
  explicit ThreadOnAnotherCore(std::function<void()> run);
  ThreadOnAnotherCore(const ThreadOnAnotherCore&) = delete;
  ThreadOnAnotherCore& operator=(const ThreadOnAnotherCore&) = delete;
  ~ThreadOnAnotherCore() { Join(); }

  // Waits until the thread has run to its end.
  void Join();

 private:
  static void* Run(void* self);

  std::function<void()> run_;
  cpu_set_t cores_;  // those the process may use
  pthread_t thread_{};
  bool joinable_ = false;
};

}  // namespace zarvo
