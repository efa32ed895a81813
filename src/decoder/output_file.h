#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_error.h"

namespace zarvo {

// A temporary file open for writing. `fd` is -1 when it could not be made,
// and `error` the errno telling why.
struct TempFile {
  int fd = -1;
  std::string path;
  int error = 0;
};

// How the temporary file is made; a test substitutes one whose writes fail.
using TempFileMaker = std::function<TempFile(const std::string& target)>;

// Writes all of `bytes` to `fd`, going on after a signal or a short write;
// the errno of a failure, or 0.
int WriteAll(int fd, std::string_view bytes);

// Creates a new, hidden temporary file in the folder of `target`, so that it
// can be renamed over the target. Its permissions are the usual ones of a new
// file (0666 less the umask), not mkstemp's 0600.
TempFile CreateTempFileBeside(const std::string& target);
// The same, readable and writable by its owner alone (0600) from the start:
// for a file that holds a password.
TempFile CreatePrivateTempFileBeside(const std::string& target);

// Writes `contents` as the whole of the file at `path`: into a temporary file
// beside it, flushed to disk, then renamed over it. A failed write leaves an
// existing file as it was and removes the temporary file. An existing file's
// permissions carry over to the new one. A symbolic link is followed and its
// target written; the link stays. An existing file without any write
// permission is the user's word that it stays as it is: it is not replaced,
// whoever runs the program and whatever its folder allows. Where no temporary
// file can be made (a folder the user may not write in) but the file exists
// and may be written, it is written in place. The error names `path`.
std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view contents,
                                        const TempFileMaker& make_temp = CreateTempFileBeside);

// WriteWholeFile for a file that holds a password: the file is left
// readable and writable by its owner alone (0600) whatever mode the old one
// had. Where that cannot be done (written in place over another user's
// file) nothing is written and the error tells why.
std::optional<FileError> WritePrivateFile(
    const std::string& path, std::string_view contents,
    const TempFileMaker& make_temp = CreatePrivateTempFileBeside);

// WriteWholeFile for pictures and charts, which the user hears of as "saved".
std::optional<FileError> SaveWholeFile(const std::string& path, std::string_view contents);

}  // namespace zarvo
