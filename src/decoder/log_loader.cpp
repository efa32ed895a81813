/*
 * Loads KISS logs and live streams into a FrameTable through one KissLogReader whose Sink stores
 * telemetry frames until the table is full and only counts them after that. ReadKissFile feeds a
 * file block by block. A large seekable file with no observer is instead read frame by frame until
 * the table fills, and its rest is then counted in pieces from both ends on two threads, with the
 * counts merged into the LogRead. The observer pointer is set only for the length of a Feed,
 * FeedFrame or FinishStream call. Kept frames share one stamp string that is rebuilt only after a
 * stamp changes.
 */
#include "decoder/log_loader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <variant>

#include "decoder/file_blocks.h"
#include "decoder/log_pieces.h"
#include "decoder/payload.h"

namespace zarvo {

LogLoader::LogLoader(FrameTable& table) : table_(table) {}

void LogLoader::StartLoad(TableKeeps keeps) { table_.Reset(keeps); }

LogRead LogLoader::ReadKissFile(const std::string& path, const TelemetryObserver& observer,
                                const ReadGoOn& go_on) {
  StartStream(path);
  auto opened = LogFile::Open(path);
  if (auto* refused = std::get_if<FileError>(&opened)) {
    current_.error = std::move(*refused);
    return std::move(current_);
  }
  const LogFile& file = std::get<LogFile>(opened);
  int error = 0;
  // An observer needs every frame's text, so only an unobserved, seekable file of at least
  // two_cores_from_bytes is counted in pieces.
  if (!observer && file.Seekable() && file.Size() >= file_reading_.two_cores_from_bytes) {
    error = ReadInPieces(file, go_on);
  } else {
    std::uint64_t bytes_read = 0;
    error = file.ReadToEnd([&](std::string_view block) {
      bytes_read += block.size();
      return FeedBlock(block, bytes_read, observer, go_on);
    });
  }
  // A failed or stopped read ends with Abandon instead of FinishStream, so no cut_short is judged
  // from a partial read.
  if (error != 0 || current_.stopped) {
    reader_.Abandon();
    if (error != 0) current_.error = FileError{path, "read", std::strerror(error)};
    return std::move(current_);
  }
  return FinishStream(observer);
}

bool LogLoader::FeedBlock(std::string_view block, std::uint64_t bytes_read,
                          const TelemetryObserver& observer, const ReadGoOn& go_on) {
  Feed(block, observer);
  return GoOn(bytes_read, go_on);
}

bool LogLoader::GoOn(std::uint64_t bytes_read, const ReadGoOn& go_on) {
  // With no go_on the read never stops.
  current_.stopped = go_on && !go_on(bytes_read);
  return !current_.stopped;
}

int LogLoader::ReadInPieces(const LogFile& file, const ReadGoOn& go_on) {
  const TelemetryObserver no_observer;
  PieceCount pieces(file, {.piece_bytes = file_reading_.piece_bytes,
                           .block_bytes = file_reading_.block_bytes,
                           .let_go_bytes = file_reading_.let_go_bytes});
  std::uint64_t offset = 0;  // read here, frame by frame
  // Never told less than before, though counts that turn out not to be
  // wanted are read again.
  std::uint64_t told = 0;
  bool counts_wanted = true;
  const auto read_so_far = [&] {
    // The max keeps progress from going back once the piece counts are dropped. For example, with
    // 10 MB read and 30 MB counted, 40 MB is told, and it stays 40 MB until offset passes it.
    told = std::max(told, offset + (counts_wanted ? pieces.BytesCounted() : 0));
    return told;
  };
  const auto feed = [&](std::string_view block) {
    offset += block.size();
    return FeedBlock(block, read_so_far(), no_observer, go_on);
  };

  // Frame by frame until the table is full, claiming the pieces read. Small
  // blocks, so that counting takes over soon after.
  constexpr std::size_t kFrameBlockBytes = 64 * 1024;
  std::optional<LogCut> back_start;  // once the back's pieces are met
  std::optional<std::uint64_t> met_at;
  char byte_before = 0;
  int error = file.ReadRange(
      0, file.Size(),
      [&](std::string_view block) {
        // Claims every piece up to the one that holds this block's last byte. Once the back owns
        // one of them, the frame reader must stop at the back's first cut.
        if (!back_start && !pieces.ClaimFront(pieces.PieceAt(offset + block.size() - 1))) {
          back_start.emplace(pieces.BackStart() * pieces.PieceBytes());
          // The previous block's last byte is handed over first, so that a FEND at this block's
          // first byte is judged by the byte before it.
          if (offset > 0) back_start->Look({&byte_before, 1}, offset - 1);
        }
        // EndAtCut shortens the block to end at the back's first cut, so the frame reader stops
        // exactly where the back's counting starts.
        if (back_start) met_at = back_start->EndAtCut(block, offset);
        byte_before = block.back();
        // Stops once the table is full, since only counting is left, or once the back is met.
        return feed(block) && !met_at && sink_.NeedsTelemetryText();
      },
      std::min(kFrameBlockBytes, file_reading_.block_bytes));
  if (error != 0 || current_.stopped) return error;
  if (sink_.NeedsTelemetryText()) {
    // The table still takes frames, so either the file was read to its end or the back was met.
    if (!met_at) return 0;  // read to the end
    // The table filled up only within the back's pieces: they are read here
    // after all.
    pieces.Stop();
    // The back's counts are dropped and its bytes are read frame by frame from after the cut.
    counts_wanted = false;
    return file.ReadRange(*met_at + 1, file.Size(), feed, file_reading_.block_bytes);
  }
  if (!met_at) {
    // `feed` serves as the lead-in, so the frame reader finishes the frame it holds up to the
    // first cut.
    pieces.CountFront(offset, feed, [&] { return GoOn(read_so_far(), go_on); });
    if (current_.stopped) return 0;
  }
  // Pieces come in file order, so the last stamp taken is that of the latest piece holding one.
  // The first piece with an error ends the merge.
  for (const CountedFrames& counted : pieces.Result()) {
    if (counted.error != 0) return counted.error;
    TakeCount(counted);
  }
  return 0;
}

void LogLoader::TakeCount(const CountedFrames& counted) {
  current_.telemetry_frames += counted.telemetry_frames;
  // Frames that were only counted came after the table filled, so all of them are not kept.
  current_.not_kept += counted.telemetry_frames;
  current_.stamps += counted.stamps;
  current_.cut_short = current_.cut_short || counted.cut_short;
  if (!counted.last_stamp.empty()) {
    // Frames read after this, in this file or the next, take the counted stamp, and a new shared
    // stamp is made for them.
    reader_.TakeStamp(counted.last_stamp);
    stamp_changed_ = true;
  }
}

void LogLoader::StartStream(std::string name, StreamOrigin origin) {
  current_ = LogRead{};
  current_.path = std::move(name);
  current_.origin = origin;
}

void LogLoader::Feed(std::string_view kiss_bytes, const TelemetryObserver& observer) {
  // The pointer refers to the caller's observer and is cleared after the call, so that no frame
  // delivered later reaches a dead function.
  observer_ = &observer;
  reader_.Feed(kiss_bytes);
  observer_ = nullptr;
}

void LogLoader::FeedFrame(std::string_view kiss_frame, const TelemetryObserver& observer) {
  observer_ = &observer;
  reader_.FeedFrame(kiss_frame);
  observer_ = nullptr;
}

LogRead LogLoader::FinishStream(const TelemetryObserver& observer) {
  observer_ = &observer;
  // Ends inside a frame either here or in a counted piece.
  current_.cut_short = reader_.Finish() || current_.cut_short;
  observer_ = nullptr;
  return std::move(current_);
}

void LogLoader::Sink::OnStamp(std::string_view) {
  ++loader_.current_.stamps;
  // The next kept frame then builds a new shared stamp, rather than sharing the previous one.
  loader_.stamp_changed_ = true;
}

void LogLoader::Sink::OnTelemetryToTell(std::string_view frame_text, std::string_view stamp) {
  LogLoader& loader = loader_;
  LogRead& read = loader.current_;
  ++read.telemetry_frames;
  const bool observed = loader.observer_ != nullptr && *loader.observer_;
  const std::string_view payload_text = PayloadOf(frame_text);
  TelemetryOutcome outcome{.frame_text = frame_text, .payload_text = payload_text, .stamp = stamp};
  if (!loader.table_.IsFull()) {
    if (loader.stamp_changed_) {
      // One string is made per stamp run and shared by every frame kept until the stamp changes.
      loader.shared_stamp_ = std::make_shared<const std::string>(stamp);
      loader.stamp_changed_ = false;
    }
    outcome.frame_number = loader.table_.StoreFrame(payload_text, loader.shared_stamp_);
    outcome.hex_payload = IsHexPayload(payload_text);
    ++read.kept;
    if (!outcome.hex_payload) ++read.not_hex;
  } else {
    // Frames beyond a full table are still reported to an observer, with frame_number 0.
    ++read.not_kept;
  }
  if (observed) (*loader.observer_)(outcome);
}

std::string LogReadNotes(const LogRead& read) {
  std::string notes;
  const auto add = [&notes](const std::string& note) {
    if (!notes.empty()) notes += "; ";
    notes += note;
  };
  if (read.telemetry_frames == 0) {
    add(read.origin == StreamOrigin::kTnc ? "no telemetry frames were received"
                                          : "the log holds no telemetry frames");
  }
  if (read.not_hex > 0) {
    add(std::to_string(read.not_hex) + " of " + std::to_string(read.kept) +
        " telemetry frames hold no hex payload, so their values mean nothing (a log of another "
        "satellite?)");
  }
  if (read.cut_short) add("the log ends inside a frame (cut short?)");
  return notes;
}

std::string LogReadNotice(const LogRead& read) {
  const std::string notes = LogReadNotes(read);
  // The path prefix is added only when there is something to tell.
  return notes.empty() ? notes : read.path + ": " + notes;
}

std::string NotKeptNote(long long not_kept) {
  // Zero or negative gives "". For not_kept = 1 the result reads " (1 telemetry frame beyond N not
  // kept)", with N being the table's capacity.
  if (not_kept <= 0) return {};
  return " (" + std::to_string(not_kept) + " telemetry frame" + (not_kept == 1 ? "" : "s") +
         " beyond " + std::to_string(FrameTable::kCapacity) + " not kept)";
}

}  // namespace zarvo
