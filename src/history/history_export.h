#pragma once

#include <string>
#include <vector>

#include "archive/archive.h"
#include "decoder/dump_lines.h"
#include "history/history_data.h"

namespace zarvo {

// "zarvo-pass-YYYYMMDD-HHMMSS.kss": what a pass loaded from the archive is
// called, after its first frame's time, so that its reports are named after
// it.
std::string PassLogName(UtcSeconds start);

// A KISS log of the frames of `range` (a pass), as the station would have
// logged them: each frame in time order, as its earliest reception had it,
// after a stamp frame with that reception's stamp (the frame's time where
// the stamp is none).
ArchiveResult<std::string> PassLog(const Archive& archive, const TimeRange& range);

// The History window's CSV export: the archive export's lines (ArchiveCsvWriter)
// of the frames within `view` and the period, with `channels` only, and
// passes numbered as the pass list numbers them. With `sky` (where the
// archive keeps elements) each line ends with the elevation (one decimal)
// and whether the satellite was sunlit (true or false), both empty where
// the orbit is not known.
ArchiveResult<std::string> HistoryCsv(const Archive& archive, const HistoryData& data,
                                      const std::vector<int>& channels, TimeSpan view,
                                      const SatellitePlaceAt& sky = {});

}  // namespace zarvo
