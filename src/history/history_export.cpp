/*
 * Exports archive data of a period. PassLog writes each first reception as two KISS frames, its
 * stamp and then its frame text. HistoryCsv writes the frames where the period and a view overlap,
 * numbering each one's pass and, given a SatellitePlaceAt, adding elevation and sunlight. A failed
 * archive read returns its error with an empty text.
 */
#include "history/history_export.h"

#include <algorithm>
#include <cmath>

#include "archive/archive_csv.h"
#include "decoder/display_format.h"
#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

// A frame of a log: FEND, type byte 0, the text with FEND and FESC escaped, FEND.
void AppendKissFrame(std::string_view text, std::string& log) {
  log.push_back(static_cast<char>(kFend));
  log.push_back('\0');
  for (const char byte : text) {
    // A FEND inside the text would end the frame early, so it becomes FESC TFEND, and FESC itself
    // FESC TFESC.
    if (static_cast<unsigned char>(byte) == kFend) {
      log.push_back(static_cast<char>(kFesc));
      log.push_back(static_cast<char>(kTfend));
    } else if (static_cast<unsigned char>(byte) == kFesc) {
      log.push_back(static_cast<char>(kFesc));
      log.push_back(static_cast<char>(kTfesc));
    } else {
      log.push_back(byte);
    }
  }
  log.push_back(static_cast<char>(kFend));
}

}  // namespace

std::string PassLogName(UtcSeconds start) {
  return "zarvo-pass-" + UtcFileNameText(start) + ".kss";
}

ArchiveResult<std::string> PassLog(const Archive& archive, const TimeRange& range) {
  ArchiveResult<std::string> log;
  log.error = archive.ForEachFirstReception(range, [&log](const ArchivedReception& reception) {
    AppendKissFrame(
        IsTimeStamp(reception.stamp) ? reception.stamp : UtcStampText(*reception.frame_utc),
        log.value);
    AppendKissFrame(reception.frame_text, log.value);
  });
  if (log.error) log.value.clear();
  return log;
}

ArchiveResult<std::string> HistoryCsv(const Archive& archive, const HistoryData& data,
                                      const std::vector<int>& channels, TimeSpan view,
                                      const SatellitePlaceAt& sky) {
  const auto at = [](double seconds) {
    // Rounds up to whole seconds: a view starting at 100.4 s begins at 101 s.
    return UtcSeconds{std::chrono::seconds{static_cast<long long>(std::ceil(seconds))}};
  };
  const TimeRange& period = data.Range();
  // The overlap of period and view; an open end of the period takes the view's bound.
  const TimeRange range{period.from ? std::max(*period.from, at(view.from)) : at(view.from),
                        period.to ? std::min(*period.to, at(view.to)) : at(view.to)};
  const ArchiveCsvWriter writer(channels);
  ArchiveResult<std::string> csv{ArchiveCsvHeader(channels), {}};
  // Each line's end, before its line break.
  const auto add_sky = [&sky](std::string& text, const std::string& fields) {
    // Inserts before the last character, the line break, so the fields close the line just
    // appended, the header's included.
    text.insert(text.size() - 1, fields);
  };
  if (sky) add_sky(csv.value, ",elevation,sunlit");
  csv.error = archive.ForEachFrame(range, [&](const ArchivedFrame& frame) {
    ArchivedFrame numbered = frame;
    // Pass numbers are 1-based indexes into Passes(), missed passes among them.
    numbered.pass = static_cast<int>(data.PassFrom(*frame.utc)) + 1;
    writer.Append(numbered, csv.value);
    if (!sky) return;
    const std::optional<SatellitePlace> where = sky(*frame.utc);
    std::string fields(",");
    if (where) {
      fields.append(FormatDegrees(where->elevation_deg))
          .append(",")
          .append(where->sunlit ? "true" : "false");
    } else {
      // With no place known both sky columns stay empty: ",,".
      fields.push_back(',');
    }
    add_sky(csv.value, fields);
  });
  if (csv.error) csv.value.clear();
  return csv;
}

}  // namespace zarvo
