/*
 * Starts a thread whose affinity at creation is the process's allowed cores minus the caller's
 * current one, and Run widens it back to every allowed core before running the work. Run gets this
 * object as its argument, so the object must outlive the thread; the destructor's Join ensures
 * that.
 */
#include "decoder/thread_on_another_core.h"

#include <sched.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zarvo {

ThreadOnAnotherCore::ThreadOnAnotherCore(std::function<void()> run) : run_(std::move(run)) {
  CPU_ZERO(&cores_);
  ::sched_getaffinity(0, sizeof cores_, &cores_);
  cpu_set_t others = cores_;
  const int here = ::sched_getcpu();
  // sched_getcpu gives -1 when it fails, and then the caller's core stays in the set.
  if (here >= 0) CPU_CLR(here, &others);

  pthread_attr_t placed;
  ::pthread_attr_init(&placed);
  int error = CPU_COUNT(&others) > 0
                  ? ::pthread_attr_setaffinity_np(&placed, sizeof others, &others)
                  : EINVAL;
  if (error == 0) error = ::pthread_create(&thread_, &placed, Run, this);
  ::pthread_attr_destroy(&placed);
  // Where the thread cannot be placed (one core, or a sandbox that refuses
  // it), it starts wherever the kernel puts it.
  if (error != 0) error = ::pthread_create(&thread_, nullptr, Run, this);
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
  joinable_ = true;
}

void ThreadOnAnotherCore::Join() {
  if (!joinable_) return;
  ::pthread_join(thread_, nullptr);
  joinable_ = false;
}

void* ThreadOnAnotherCore::Run(void* self) {
  auto& thread = *static_cast<ThreadOnAnotherCore*>(self);
  ::pthread_setaffinity_np(::pthread_self(), sizeof thread.cores_, &thread.cores_);
  thread.run_();
  return nullptr;
}

}  // namespace zarvo
