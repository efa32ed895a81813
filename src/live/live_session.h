#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decoder/log_loader.h"
#include "decoder/utc_time.h"
#include "limits/health_limits.h"
#include "limits/limit_watch.h"
#include "live/live_reception.h"
#include "live/log_follower.h"
#include "station/archive_queue.h"

namespace zarvo {

// Where a live session's frames come from, as the user names it.
struct LiveSource {
  enum class Kind { kTcp, kSerial, kFollowedLog };
  Kind kind = Kind::kTcp;
  std::string address;      // HOST:PORT, DEVICE[:SPEED] or the followed log's path
  std::string record_path;  // a TNC's packets are recorded here; empty: not at all
  std::string record_dir;   // else into a log per UTC day here; empty: not at all
};

// Why a session could not start; nothing runs then.
struct LiveStartFailure {
  bool usage = false;  // the address is none (else the log cannot be recorded)
  std::string message;
};

// One live session: a TNC (over TCP or a serial line, its packets stamped and
// recorded before anything else) or a log another program appends to. It
// feeds every frame through the load path into the loader's table, starts a
// new load when a followed log starts over, and tells each change of state
// once as a note, in the same words to the window and the command line. Runs
// in the event loop.
class LiveSession : public QObject {
  Q_OBJECT

 public:
  LiveSession(LiveSource source, LogLoader& loader, Clock clock = std::chrono::system_clock::now,
              RetryPauses pauses = {}, QObject* parent = nullptr);
  ~LiveSession() override;

  std::optional<LiveStartFailure> Start();
  // Ends the session: the recorded log is on the disk, and the stream's last
  // notes (no telemetry, frames that are no hex telemetry, cut short) told.
  void Stop();
  bool Active() const { return active_; }

  // Which frames the table keeps once it holds 1000: the window shows the
  // newest (the default); a front end that only prints them lets the table
  // keep the first and spares decoding every frame into it.
  void SetTableKeeps(TableKeeps keeps) { table_keeps_ = keeps; }

  // Hears of each telemetry frame as it is fed.
  void SetObserver(TelemetryObserver observer) { observer_ = std::move(observer); }
  // Watches every telemetry frame against `limits` (none by default) and
  // tells each change of a channel's state with LimitChanged, its numbers
  // written with `decimal_separator`. Limits set anew during the session
  // tell only what differs from what was told.
  void SetLimits(HealthLimits limits, std::string decimal_separator = ".");
  // Hears of each change LimitChanged tells as it happens (not those of what
  // a followed log held before), with the frame's number in the load (0:
  // not kept), its time of reception (its stamp, else the clock's) and the
  // text in "." numbers.
  using LimitChangeObserver = std::function<void(const LimitChange& change, int frame_number,
                                                 UtcSeconds received, const std::string& text)>;
  void SetLimitChangeObserver(LimitChangeObserver observer) {
    limit_change_observer_ = std::move(observer);
  }
  // Hands every telemetry frame to `archive` (none: not at all) as it
  // arrives, and asks it to write them after each piece fed. It never waits
  // for the archive, which tells of itself.
  void ArchiveInto(ArchiveQueue* archive);

  // How long since the last packet (a followed log: telemetry frame) came;
  // none before the first.
  std::optional<std::chrono::seconds> Silence() const;
  // When the last packet (a followed log: telemetry frame) came; none before the first.
  std::optional<std::chrono::system_clock::time_point> LastArrival() const { return last_arrival_; }
  // Since when the source has been quiet: a TNC's connection down (from the
  // start when it never came), a followed log without a new frame (from the
  // start before the first); none while a TNC is connected.
  std::optional<UtcSeconds> QuietSince() const;
  // The TNC's address, or the followed log's path.
  const std::string& Address() const { return source_.address; }

  // The log the load is named after: the recorded log, the followed one, or
  // the TNC's address when nothing is recorded.
  const std::string& StreamName() const { return stream_name_; }
  bool ReceivesFromTnc() const { return source_.kind != LiveSource::Kind::kFollowedLog; }
  long long PacketCount() const { return reception_ ? reception_->PacketCount() : 0; }
  // Whether packets were lost to the recording: the exit status tells it.
  bool RecordFailed() const { return reception_ && reception_->RecordFailed(); }
  // The status line's text: what matters first.
  std::string StatusText() const;

 signals:
  // A change of state the user should hear of.
  void Note(const QString& note);
  // A new load begins (at the start, and when a followed log starts over):
  // the table is emptied next.
  void LoadStarting();
  // A piece was fed to the loader; `kept` when frames went into the table.
  void Fed(bool kept);
  // A channel's state changed at a frame: `text` as LimitStatusText tells it,
  // at the frame's time of reception. `worse` when it turned yellow or red.
  void LimitChanged(int channel, bool worse, const QString& text);

 private:
  std::optional<LiveStartFailure> StartReception();
  void StartFollowing();
  void BeginLoad();
  void FinishLoad();
  void Feed(std::string_view bytes);
  // The observer's, noting whether a frame went into the table.
  TelemetryObserver ObserverTelling(bool& kept);
  void WatchLimits(const TelemetryOutcome& frame);
  void SetStateNote(const QString& note);

  LiveSource source_;
  LogLoader& loader_;
  Clock clock_;
  RetryPauses pauses_;
  TelemetryObserver observer_;
  std::string stream_name_;
  std::unique_ptr<LiveReception> reception_;
  std::unique_ptr<LogFollower> follower_;
  bool active_ = false;
  std::string state_note_;  // the link's or the follower's latest news
  std::string last_stamp_;
  std::string end_notice_;  // what the stream held that the user should know of
  std::optional<std::chrono::system_clock::time_point> last_arrival_;
  std::optional<LimitWatch> limit_watch_;
  LimitChangeObserver limit_change_observer_;
  std::chrono::system_clock::time_point started_at_;
  std::optional<std::chrono::system_clock::time_point> link_down_since_;
  std::string decimal_separator_ = ".";
  TableKeeps table_keeps_ = TableKeeps::kNewestFrames;
  ArchiveQueue* archive_ = nullptr;
  std::string archive_source_;     // the name receptions are archived under
  bool reading_log_past_ = false;  // a followed log's frames from before Follow
};

}  // namespace zarvo
