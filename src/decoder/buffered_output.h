#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

namespace zarvo {

// Lines for a long output, handed to the stream in pieces of 64 KiB: a dump
// of a million frames costs few writes. Append to Text(), then FlushIfFull.
class BufferedOutput {
 public:
  explicit BufferedOutput(std::ostream& out) : out_(out) { text_.reserve(kFlushBytes + 4096); }
  ~BufferedOutput() { Flush(); }
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  std::string& Text() { return text_; }
  void FlushIfFull() {
    if (text_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kFlushBytes = 64 * 1024;
  std::ostream& out_;
  std::string text_;
};

// Flushes `out` and tells why not all that was written to it arrived (a
// full disk behind a redirection, a closed standard output): "cannot write
// standard output"; nullopt when it all did.
std::optional<std::string> StandardOutputFailure(std::ostream& out);

}  // namespace zarvo
