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
  if (here >= 0) CPU_CLR(here, &others);

  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  if (CPU_COUNT(&others) > 0) ::pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
  const int error = ::pthread_create(&thread_, &attributes, Run, this);
  ::pthread_attr_destroy(&attributes);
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
