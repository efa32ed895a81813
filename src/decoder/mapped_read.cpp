#include "decoder/mapped_read.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace zarvo {
namespace {

// Where a fault in this thread's mapped read goes; null outside of one.
thread_local sigjmp_buf* read_fault_exit = nullptr;
struct sigaction earlier_bus_action {};

extern "C" void OnBusFault(int signal_number, siginfo_t* info, void* context) {
  // A fault of the read (the kernel's), not a signal another sent.
  const bool fault = info != nullptr && info->si_code > 0;
  if (fault && read_fault_exit != nullptr) siglongjmp(*read_fault_exit, 1);
  // Else as before this handler came.
  if ((earlier_bus_action.sa_flags & SA_SIGINFO) != 0) {
    earlier_bus_action.sa_sigaction(signal_number, info, context);
  } else if (earlier_bus_action.sa_handler == SIG_IGN) {
    // A fault runs again and meets the default action; a signal sent is ignored.
    if (fault) ::sigaction(SIGBUS, &earlier_bus_action, nullptr);
  } else if (earlier_bus_action.sa_handler != SIG_DFL) {
    earlier_bus_action.sa_handler(signal_number);
  } else {
    ::sigaction(SIGBUS, &earlier_bus_action, nullptr);
    // A fault runs again and meets the default action; a signal sent is
    // raised again for it.
    if (!fault) ::raise(SIGBUS);
  }
}

void CatchBusFaults() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &earlier_bus_action);
  });
}

}  // namespace

bool ReadMapped(void (*read)(void* context), void* context) {
  CatchBusFaults();
  sigjmp_buf fault_exit;
  if (sigsetjmp(fault_exit, 1) != 0) {
    read_fault_exit = nullptr;
    return false;
  }
  read_fault_exit = &fault_exit;
  try {
    read(context);
  } catch (...) {
    read_fault_exit = nullptr;  // no later fault may come back here
    throw;
  }
  read_fault_exit = nullptr;
  return true;
}

MappedStretch::MappedStretch(int fd, std::uint64_t begin, std::uint64_t end) {
  if (begin >= end) return;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t first_page = begin / page * page;
  if (end - first_page > SIZE_MAX) return;  // more than the address space holds
  mapping_bytes_ = static_cast<std::size_t>(end - first_page);
  void* mapping = ::mmap(nullptr, mapping_bytes_, PROT_READ, MAP_PRIVATE, fd,
                         static_cast<off_t>(first_page));
  if (mapping == MAP_FAILED) return;
  mapping_ = mapping;
  bytes_ = static_cast<const char*>(mapping) + (begin - first_page);
  size_ = static_cast<std::size_t>(end - begin);
}

void MappedStretch::LetGo(std::uint64_t begin, std::uint64_t end) const {
  if (mapping_ == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(bytes_);
  const std::uintptr_t first = (at + begin + page - 1) / page * page;
  const std::uintptr_t last = (at + std::min<std::uint64_t>(end, size_)) / page * page;
  if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

MappedStretch::~MappedStretch() {
  if (mapping_ != nullptr) ::munmap(mapping_, mapping_bytes_);
}

}  // namespace zarvo
