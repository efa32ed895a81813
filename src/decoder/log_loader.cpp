#include "decoder/log_loader.h"

#include "decoder/file_blocks.h"
#include "decoder/payload.h"

namespace zarvo {

LogLoader::LogLoader(FrameTable& table) : table_(table) {}

void LogLoader::StartLoad(TableKeeps keeps) { table_.Reset(keeps); }

LogRead LogLoader::ReadKissFile(const std::string& path, const TelemetryObserver& observer,
                                const ReadGoOn& go_on) {
  StartStream(path);
  std::uint64_t bytes_read = 0;
  auto error = ReadFileInBlocks(path, [&](std::string_view block) {
    Feed(block, observer);
    bytes_read += block.size();
    current_.stopped = go_on && !go_on(bytes_read);
    return !current_.stopped;
  });
  if (error || current_.stopped) {
    reader_.Abandon();
    current_.error = std::move(error);
    return std::move(current_);
  }
  return FinishStream(observer);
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
  current_.cut_short = reader_.Finish();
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
