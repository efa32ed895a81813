#include "decoder/log_loader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <variant>

#include "decoder/file_blocks.h"
#include "decoder/log_halves.h"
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
  if (!observer && file.Seekable() && file.Size() >= file_reading_.halve_from_bytes) {
    error = ReadInHalves(file, file_reading_.cut_from(file.Size()), go_on);
  } else {
    std::uint64_t bytes_read = 0;
    error = file.ReadToEnd([&](std::string_view block) {
      bytes_read += block.size();
      return FeedBlock(block, bytes_read, observer, go_on);
    });
  }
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
  current_.stopped = go_on && !go_on(bytes_read);
  return !current_.stopped;
}

int LogLoader::ReadInHalves(const LogFile& file, std::uint64_t cut_from, const ReadGoOn& go_on) {
  const TelemetryObserver no_observer;
  SecondHalfCount second_half(file, cut_from, file_reading_.block_bytes);
  std::atomic<std::uint64_t> first_half_counted = 0;
  std::uint64_t offset = 0;  // read here, frame by frame
  // Never told less than before, though a count that turned out not to be
  // wanted is read again.
  std::uint64_t told = 0;
  bool second_half_counted = true;
  const auto read_so_far = [&] {
    told = std::max(told, offset + first_half_counted +
                              (second_half_counted ? second_half.BytesCounted() : 0));
    return told;
  };
  const auto feed = [&](std::string_view block) {
    offset += block.size();
    return FeedBlock(block, read_so_far(), no_observer, go_on);
  };

  // Frame by frame until the table is full or the cut, in small blocks so
  // that counting takes over soon after the table fills.
  constexpr std::size_t kFirstBlockBytes = 64 * 1024;
  LogCut cut(cut_from);
  std::optional<std::uint64_t> cut_at;
  int error = file.ReadRange(
      0, file.Size(),
      [&](std::string_view block) {
        cut_at = cut.Look(block, offset);
        if (cut_at) block = block.substr(0, static_cast<std::size_t>(*cut_at + 1 - offset));
        return feed(block) && !cut_at && sink_.NeedsTelemetryText();
      },
      std::min(kFirstBlockBytes, file_reading_.block_bytes));
  if (error != 0 || current_.stopped) return error;
  if (sink_.NeedsTelemetryText()) {
    if (!cut_at) return 0;  // the log has no cut
    // The table filled up only after the cut: the frames after it are read
    // here after all, and the count is not wanted.
    second_half.Stop();
    second_half_counted = false;
    return file.ReadRange(*cut_at + 1, file.Size(), feed, file_reading_.block_bytes);
  }

  // The rest of the first half is only counted, here as on the other thread.
  CountedFrames first_half;
  if (!cut_at) {
    first_half = CountFrames(
        file, {.from = offset,
               .lead_in = [&](std::string_view block) { return feed(block); },
               .to = std::max(offset, cut_from),
               .block_bytes = file_reading_.block_bytes,
               .go_on = [&] { return GoOn(read_so_far(), go_on); },
               .bytes_counted = &first_half_counted});
    if (first_half.error != 0 || current_.stopped) return first_half.error;
  }
  const CountedFrames counted = second_half.Result();
  TakeCount(first_half);
  TakeCount(counted);
  return counted.error;
}

void LogLoader::TakeCount(const CountedFrames& counted) {
  current_.telemetry_frames += counted.telemetry_frames;
  current_.not_kept += counted.telemetry_frames;
  current_.stamps += counted.stamps;
  current_.cut_short = current_.cut_short || counted.cut_short;
  if (!counted.last_stamp.empty()) {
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
  current_.cut_short = reader_.Finish() || current_.cut_short;
  observer_ = nullptr;
  return std::move(current_);
}

void LogLoader::Sink::OnStamp(std::string_view) {
  ++loader_.current_.stamps;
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
      loader.shared_stamp_ = std::make_shared<const std::string>(stamp);
      loader.stamp_changed_ = false;
    }
    outcome.frame_number = loader.table_.StoreFrame(payload_text, loader.shared_stamp_);
    outcome.hex_payload = IsHexPayload(payload_text);
    ++read.kept;
    if (!outcome.hex_payload) ++read.not_hex;
  } else {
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
  return notes.empty() ? notes : read.path + ": " + notes;
}

std::string NotKeptNote(long long not_kept) {
  if (not_kept <= 0) return {};
  return " (" + std::to_string(not_kept) + " telemetry frame" + (not_kept == 1 ? "" : "s") +
         " beyond " + std::to_string(FrameTable::kCapacity) + " not kept)";
}

}  // namespace zarvo
