/*
 * Turns a log path into the source name the archive keeps, checks another station's callsign and
 * raises it to upper case, and imports a KISS log. Each telemetry frame the loader reports goes
 * into one ArchiveBatch, which is committed only when the read succeeded, the batch never failed
 * and no cancel was asked. Progress and the cancel question are checked once every
 * kFramesPerProgress frames.
 */
#include "archive/archive_import.h"

#include <filesystem>

#include "decoder/frame_table.h"

namespace zarvo {
namespace {

constexpr long long kFramesPerProgress = 4096;

}  // namespace

std::string LogSourceName(const std::string& log_path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(log_path, error);
  // If the path cannot be made absolute it is kept as given; otherwise "./logs/../a.kss" read from
  // /home/x becomes /home/x/a.kss, so two spellings of one file give one source.
  return error ? log_path : absolute.lexically_normal().string();
}

StationCallsign ReadStationCallsign(std::string_view text) {
  // The quoted text is built first so that each problem message can show what was typed.
  std::string quoted(1, '\'');
  quoted.append(text).push_back('\'');
  if (text.empty()) return {.problem = "a station needs its callsign"};
  if (text.size() > kMaxCallsignLength) {
    return {.problem = quoted + " is no callsign: more than " + std::to_string(kMaxCallsignLength) +
                       " characters"};
  }
  StationCallsign read;
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '/' && c != '-') {
      return {.problem =
                  quoted + " is no callsign: only letters, digits, '/' and '-', such as DL1ABC"};
    }
    // Lower-case letters are raised, so "dl1abc" is kept as DL1ABC; digits, '/' and '-' pass
    // unchanged.
    read.callsign.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return read;
}

LogImport ImportLog(Archive& archive, const std::string& log_path, const ImportControl& control,
                    std::string_view station) {
  const std::string source = LogSourceName(log_path);
  LogImport result;
  ArchiveBatch batch(archive);
  if (batch.Error()) {
    result.read.path = log_path;
    result.archive_error = batch.Error();
    return result;
  }
  // A loader of its own: frames before the log's first stamp take no stamp
  // from another log, so the same log always gives the same receptions.
  FrameTable table;
  LogLoader loader(table);
  long long frames_read = 0;
  result.read = loader.ReadKissFile(log_path, [&](const TelemetryOutcome& outcome) {
    // After a cancel or a failed batch, the rest of the log is still read but nothing more is
    // added.
    if (result.cancelled || batch.Error()) return;
    batch.Add({outcome.frame_text, outcome.stamp, source, false, station});
    // Progress and the cancel question come only on every 4096th frame, at 4096, 8192 and so on,
    // so a log of 4000 frames reports neither.
    if (++frames_read % kFramesPerProgress != 0) return;
    if (control.progress) control.progress(frames_read);
    if (control.cancelled && control.cancelled()) result.cancelled = true;
  });
  result.archive_error = batch.Error();
  // Commits only when nothing went wrong. A failed commit becomes the archive error, and counts
  // are read only after a commit that succeeded.
  if (result.Kept()) {
    result.archive_error = batch.Commit();
    if (result.Kept()) result.counts = batch.Counts();
  }
  return result;
}

}  // namespace zarvo
