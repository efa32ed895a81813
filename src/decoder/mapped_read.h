#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarvo {

// Runs `read(context)`, which reads bytes of a file mapped into memory, and
// returns whether it ran to its end. Had another program cut the file shorter
// meanwhile, reading beyond its new end faults (SIGBUS): the fault then ends
// `read` where it stood and false is returned, instead of the program being
// killed. What `read` calls must hold nothing that needs destroying, since
// the fault leaves it without unwinding.
bool ReadMapped(void (*read)(void* context), void* context);

// Bytes [begin, end) of an open file mapped read-only into memory, unmapped
// with the object.
class MappedStretch {
 public:
  // Fails (Mapped() false) where the file cannot be mapped.
  MappedStretch(int fd, std::uint64_t begin, std::uint64_t end);
  MappedStretch(const MappedStretch&) = delete;
  MappedStretch& operator=(const MappedStretch&) = delete;
  ~MappedStretch();

  bool Mapped() const { return mapping_ != nullptr; }
  std::string_view Bytes() const { return {bytes_, size_}; }

  // Lets go of the pages that lie wholly within bytes [begin, end) once
  // they have been read, so that memory stays flat over a long read; read
  // again, they come back.
  void LetGo(std::uint64_t begin, std::uint64_t end) const;

 private:
  void* mapping_ = nullptr;  // from the page that holds `begin`
  std::size_t mapping_bytes_ = 0;
  const char* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zarvo
