#include "decoder/kiss_splitter.h"

namespace zarvo {
namespace {

// Replaces every FESC `escaped` pair by `replacement`, scanning left to right
// without overlap; works in place since the text only shrinks.
std::size_t ReplaceEscapePairs(char* text, std::size_t size, unsigned char escaped,
                               unsigned char replacement) {
  std::size_t write = 0;
  for (std::size_t read = 0; read < size; ++write) {
    if (static_cast<unsigned char>(text[read]) == kFesc && read + 1 < size &&
        static_cast<unsigned char>(text[read + 1]) == escaped) {
      text[write] = static_cast<char>(replacement);
      read += 2;
    } else {
      text[write] = text[read];
      ++read;
    }
  }
  return write;
}

}  // namespace

std::string_view Unescape(std::string_view frame, std::string& scratch) {
  if (frame.empty() || std::memchr(frame.data(), kFesc, frame.size()) == nullptr) return frame;
  scratch.assign(frame);
  std::size_t size = ReplaceEscapePairs(scratch.data(), scratch.size(), kTfesc, kFesc);
  size = ReplaceEscapePairs(scratch.data(), size, kTfend, kFend);
  scratch.resize(size);
  return scratch;
}

}  // namespace zarvo
