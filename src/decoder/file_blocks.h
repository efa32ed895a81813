#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_error.h"

namespace zarvo {

// Reads a file from start to end in large blocks, handing each to `consume`
// in order, until it returns false. Memory stays flat whatever the file's
// size. A file of more than one block is read ahead on a second thread, so
// that reading one block overlaps the work on the one before.
std::optional<FileError> ReadFileInBlocks(const std::string& path,
                                          const std::function<bool(std::string_view)>& consume);

}  // namespace zarvo
