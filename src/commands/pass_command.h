#pragma once

#include <QString>
#include <string_view>

#include "commands/open_command.h"
#include "decoder/log_loader.h"

namespace zarvo {

// Loads a pass from the archive as a load of a log of it would: a new load
// reads `kiss_bytes` (the pass as a KISS log) through the load path under the
// name `log_path`, after which the report, CSV and snapshot files are named.
// Nothing is written to `log_path`. The status line tells what a load of the
// log would. Does nothing while a batch of logs is read.
void LoadArchivedPass(LoadView& view, LogLoader& loader, LoadedFiles& files,
                      const QString& log_path, std::string_view kiss_bytes);

}  // namespace zarvo
