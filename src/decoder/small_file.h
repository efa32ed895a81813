#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zarvo {

// The whole text of a small file, such as a settings file, or why it could not be read.
struct SmallFile {
  std::optional<std::string> text;
  std::string unread_reason;  // when there is no text; empty for a missing file
};

// Reads a file of at most `max_bytes` whole. Non-blocking, so that a FIFO
// without a writer does not hold up start-up; anything but a regular file (a
// folder, a device, a FIFO) is refused, and so is a larger file.
SmallFile ReadSmallFile(const std::string& path, std::size_t max_bytes);

}  // namespace zarvo
