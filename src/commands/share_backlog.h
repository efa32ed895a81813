#pragma once

#include <QString>
#include <string>

#include "commands/command_seams.h"
#include "share/station_settings.h"

namespace zarvo {

// File → "Share the archive's backlog…": what the archive holds that was
// never queued for the destinations the settings enable (frames of logs,
// other stations' logs, receptions from before a destination was turned on)
// is sent only when the user says so. Asks, naming for each destination how
// many receptions, from which sources and of which dates, and queues them on
// Yes. Returns what the status line should tell.
QString ShareBacklog(const std::string& archive_path, const StationSettings& settings,
                     const CommandSeams& seams);

}  // namespace zarvo
