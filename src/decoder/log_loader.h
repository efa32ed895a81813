#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_blocks.h"
#include "decoder/file_error.h"
#include "decoder/frame_table.h"
#include "decoder/kiss_reader.h"

namespace zarvo {

// What happened to one telemetry frame.
struct TelemetryOutcome {
  int frame_number = 0;     // its number in the table; 0 when the table was full
  bool hex_payload = true;  // false for a kept frame whose payload is no hex text
  // The frame's text (un-escaped, type byte dropped: the header, then the
  // payload text) and stamp; valid only while the observer runs. Empty for a
  // frame beyond a full table when no observer needs it.
  std::string_view frame_text;
  std::string_view payload_text;
  std::string_view stamp;

  bool Kept() const { return frame_number > 0; }
};

// Where a stream's bytes come from: a log, or a TNC as they are received.
enum class StreamOrigin { kLog, kTnc };

// What one log (a file, or a stream from a TNC) did to the load.
struct LogRead {
  std::string path;  // the file, or the name the stream was started with
  StreamOrigin origin = StreamOrigin::kLog;
  long long telemetry_frames = 0;
  long long kept = 0;
  long long not_kept = 0;  // read while the table was full
  long long not_hex = 0;   // kept, but the payload is no hex text: not ZARVO's
  long long stamps = 0;
  bool cut_short = false;  // ended inside a frame, read as far as it goes
  bool stopped = false;    // the reader was asked to stop before the end
  std::optional<FileError> error;
};

// Hears how far a log has been read, after each large block; returning
// false stops the read there.
using ReadGoOn = std::function<bool(std::uint64_t bytes_read)>;

// Called once per telemetry frame, as soon as it has been stored or refused.
using TelemetryObserver = std::function<void(const TelemetryOutcome&)>;

struct CountedFrames;

// How files are read: a file of `two_cores_from_bytes` or more whose frames
// beyond some point are only counted is counted on two cores, in pieces (see
// log_pieces.h). Tests take small blocks and pieces of any size.
struct FileReading {
  std::uint64_t two_cores_from_bytes = 4 * kLogBlockBytes;
  std::uint64_t piece_bytes = 2 * kLogBlockBytes;
  std::size_t block_bytes = kLogBlockBytes;
  std::uint64_t let_go_bytes = 32 * kLogBlockBytes;  // see PieceCount
};

// The one way logs get into a frame table, for files and live streams alike.
// It owns what runs from log to log: the latest time stamp, which frames
// before a log's first stamp take, across files and across loads.
//
//   LogLoader loader(table);                 // lives as long as the table
//   loader.StartLoad();                      // empties the table
//   LogRead read = loader.ReadKissFile(path);  // per file, in name order
//   std::string notice = LogReadNotice(read);   // what to tell the user
//
// A live front end instead starts a stream, feeds it what arrives (bytes in
// any chunks with Feed, or whole frames with FeedFrame) with an observer that
// hears of each telemetry frame, and ends it with FinishStream:
//
//   loader.StartStream("tnc 127.0.0.1:8001");
//   loader.Feed(received, [&](const TelemetryOutcome& frame) { ... });
//   LogRead read = loader.FinishStream();
class LogLoader {
 public:
  explicit LogLoader(FrameTable& table);
  LogLoader(const LogLoader&) = delete;
  LogLoader& operator=(const LogLoader&) = delete;

  // Empties the table for a new load, which keeps the first frames (a load
  // of logs) or the newest (live reception). The latest stamp stays.
  void StartLoad(TableKeeps keeps = TableKeeps::kFirstFrames);

  // Reads one KISS log file from start to end, appending to the table. A
  // file that cannot be read gives the error; frames read before a failure,
  // or before `go_on` stopped the read, stay in the table.
  LogRead ReadKissFile(const std::string& path, const TelemetryObserver& observer = {},
                       const ReadGoOn& go_on = {});

  void StartStream(std::string name, StreamOrigin origin = StreamOrigin::kLog);
  // KISS bytes in chunks of any size; a frame may span chunks.
  void Feed(std::string_view kiss_bytes, const TelemetryObserver& observer = {});
  // One whole KISS frame: escaped, type byte included, without its FENDs.
  void FeedFrame(std::string_view kiss_frame, const TelemetryObserver& observer = {});
  // What the stream did since StartStream. A frame still open is delivered.
  LogRead FinishStream(const TelemetryObserver& observer = {});
  // What the stream has done so far.
  const LogRead& Current() const { return current_; }

  // The latest time-stamp text seen.
  const std::string& StampText() const { return reader_.StampText(); }

  void SetFileReading(const FileReading& reading) {
    file_reading_ = reading;
    file_reading_.block_bytes = std::max<std::size_t>(reading.block_bytes, 1);
  }

 private:
  // Feeds a block of a file and tells `go_on` how far the read has come.
  bool FeedBlock(std::string_view block, std::uint64_t bytes_read,
                 const TelemetryObserver& observer, const ReadGoOn& go_on);
  // Tells `go_on` how far the read has come; whether to go on.
  bool GoOn(std::uint64_t bytes_read, const ReadGoOn& go_on);
  // Reads `file` frame by frame until the table is full, then counts the
  // rest in pieces, on this thread and another. Returns the errno of a
  // failed read, else 0.
  int ReadInPieces(const LogFile& file, const ReadGoOn& go_on);
  // Adds frames that were only counted, after those read so far.
  void TakeCount(const CountedFrames& counted);

  // Receives the reader's frames.
  class Sink {
   public:
    explicit Sink(LogLoader& loader) : loader_(loader) {}
    void OnStamp(std::string_view text);
    void OnTelemetry(std::string_view frame_text, std::string_view stamp) {
      if (NeedsTelemetryText()) return OnTelemetryToTell(frame_text, stamp);
      // Most frames of a long log: only counted.
      ++loader_.current_.telemetry_frames;
      ++loader_.current_.not_kept;
    }
    // Once the table is full, only an observer reads a frame's text.
    bool NeedsTelemetryText() const {
      return !loader_.table_.IsFull() || (loader_.observer_ != nullptr && *loader_.observer_);
    }

   private:
    // A frame to keep or to tell an observer of.
    void OnTelemetryToTell(std::string_view frame_text, std::string_view stamp);

    LogLoader& loader_;
  };

  FrameTable& table_;
  Sink sink_{*this};
  KissLogReader<Sink> reader_{sink_};
  LogRead current_;
  const TelemetryObserver* observer_ = nullptr;  // during a call only
  SharedStamp shared_stamp_;  // the stamp kept frames share, made when first needed
  bool stamp_changed_ = true;
  FileReading file_reading_;
};

// What the user should hear of one log beyond its path, or "" when all went
// well: frames that are no ZARVO telemetry, a log cut short, a log holding no
// telemetry at all.
std::string LogReadNotes(const LogRead& read);
// "PATH: NOTES", or "" when there is nothing to tell.
std::string LogReadNotice(const LogRead& read);
// " (N telemetry frames beyond 1000 not kept)", or "" for none.
std::string NotKeptNote(long long not_kept);

}  // namespace zarvo
