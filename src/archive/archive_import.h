#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "decoder/log_loader.h"

namespace zarvo {

// What the caller hears of during a long import.
struct ImportControl {
  // Told the telemetry frames read so far, every few thousand frames.
  std::function<void(long long frames_read)> progress;
  // Asked as often; true ends the import and keeps nothing of the file.
  std::function<bool()> cancelled;
};

// What importing one log did.
struct LogImport {
  LogRead read;        // what the load path found; read.error: the log could not be read
  WriteCounts counts;  // what the archive gained (nothing unless Kept())
  std::optional<FileError> archive_error;
  bool cancelled = false;

  bool Kept() const { return !read.error && !archive_error && !cancelled; }
};

// Reads a KISS log through the load path and archives its telemetry frames,
// all of them, in one transaction: the archive holds the whole file or none
// of it, even if the program is killed meanwhile. Frames and receptions the
// archive holds already are not added again, so a log imported twice, a copy
// of it, or the recording of frames archived as they were heard adds only
// what is new; the log's absolute path joins the sources of each reception.
// The log is this station's unless `station` names another (a callsign as
// ReadStationCallsign gives it), whose receptions are its own.
//
// A load that reads the log anyway (the window's) can archive it on the way
// instead: an ArchiveBatch per file, fed from the load's observer with
// LogSourceName(path) as the source, committed after the file. A batch that
// fails only stops archiving; the load goes on.
LogImport ImportLog(Archive& archive, const std::string& log_path,
                    const ImportControl& control = {}, std::string_view station = {});

// Another station's callsign as the archive keeps it (upper case), or why
// the text is none: letters, digits, '/' and '-', up to kMaxCallsignLength.
struct StationCallsign {
  std::string callsign = {};
  std::string problem = {};  // "" for a callsign
};
inline constexpr std::size_t kMaxCallsignLength = 16;
StationCallsign ReadStationCallsign(std::string_view text);

// The name a log is archived under: its absolute path, as given otherwise.
std::string LogSourceName(const std::string& log_path);

}  // namespace zarvo
