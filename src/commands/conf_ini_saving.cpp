#include "commands/conf_ini_saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "decoder/output_file.h"
#include "decoder/small_file.h"

namespace zarvo {

std::optional<FileError> SaveConfIni(const std::string& path, const ConfSettings& settings) {
  const SmallFile file = ReadSmallFile(path, kMaxConfIniBytes);
  // Its lines could not be kept: the file stays as it is.
  if (!file.text && !file.unread_reason.empty()) return FileError{path, "read", file.unread_reason};
  QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
  return WriteWholeFile(path, RewriteConfIni(file.text.value_or(""), settings));
}

}  // namespace zarvo
