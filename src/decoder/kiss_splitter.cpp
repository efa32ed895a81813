#include "decoder/kiss_splitter.h"

namespace zarvo {

// Both passes run in one sweep: the first pass's output is fed straight into
// the second, which holds back a FESC until it sees the byte after it. Runs
// without FESC are copied whole.
std::string_view Unescape(std::string_view frame, std::string& scratch) {
  const char* const in = frame.data();
  const std::size_t size = frame.size();
  const void* first_fesc = size == 0 ? nullptr : std::memchr(in, kFesc, size);
  if (first_fesc == nullptr) return frame;

  scratch.resize(size);
  char* const out = scratch.data();
  std::size_t read = static_cast<const char*>(first_fesc) - in;
  std::memcpy(out, in, read);
  std::size_t write = read;
  bool fesc_held = false;
  while (read < size) {
    // First pass: FESC TFESC reads as one FESC.
    const auto byte = static_cast<unsigned char>(in[read]);
    const bool pair =
        byte == kFesc && read + 1 < size && static_cast<unsigned char>(in[read + 1]) == kTfesc;
    read += pair ? 2 : 1;

    // Second pass: FESC TFEND reads as FEND.
    if (fesc_held) {
      fesc_held = false;
      if (byte == kTfend) {
        out[write++] = static_cast<char>(kFend);
        continue;
      }
      out[write++] = static_cast<char>(kFesc);
    }
    if (byte == kFesc) {
      fesc_held = true;
      continue;
    }
    out[write++] = static_cast<char>(byte);

    const void* next = std::memchr(in + read, kFesc, size - read);
    const std::size_t run = (next == nullptr ? size : static_cast<const char*>(next) - in) - read;
    std::memcpy(out + write, in + read, run);
    read += run;
    write += run;
  }
  if (fesc_held) out[write++] = static_cast<char>(kFesc);
  scratch.resize(write);
  return scratch;
}

}  // namespace zarvo
