#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "decoder/kiss_recorder.h"
#include "decoder/kiss_splitter.h"
#include "live/tnc_link.h"

namespace zarvo {

// A frame that grows beyond this on a live line is dropped: memory stays
// bounded whatever the line sends. Telemetry frames are about 100 bytes.
inline constexpr std::size_t kMaxLiveFrameBytes = 1024 * 1024;

using Clock = std::function<std::chrono::system_clock::time_point()>;

// Receives packets from a TNC and records them: each frame the line
// delivers is stamped with the UTC time of its reception, written to the log
// (when there is one) and only then handed on, as the bytes the log holds
// for it, so what is shown is what the log reads back.
class LiveReception : public QObject {
  Q_OBJECT

 public:
  // `record_path` empty: nothing is recorded.
  LiveReception(std::unique_ptr<TncLink> link, std::string record_path, Clock clock,
                QObject* parent = nullptr);
  // Records into one log per UTC day in `folder` (DailyLogPath) instead; the
  // file changes with the first packet of a new day, each packet whole in
  // the log of the day its stamp tells. Before Start.
  void RecordDaily(std::string folder);
  ~LiveReception() override;

  // Opens the log to record into, then starts the link; the error when the
  // log cannot be written, and nothing is started.
  std::optional<FileError> Start();
  // Stops the link and waits until the log is on the disk.
  void Stop();
  const TncLink& Link() const { return *link_; }
  const std::string& RecordPath() const;
  long long PacketCount() const { return packet_count_; }
  long long DroppedCount() const { return splitter_.DroppedCount(); }
  // What the status tells while writes fail: the failure and the packets
  // not recorded so far; "" while they succeed.
  std::string RecordFailureNote() const;
  // Whether a packet could not be recorded or the log not be synced.
  bool RecordFailed() const { return earlier_day_failed_ || (recorder_ && recorder_->Failed()); }

 signals:
  // `recorded` is the stamp frame and the packet's frame as the log holds them.
  void PacketReceived(const QByteArray& recorded, const QString& stamp_text);
  void FrameDropped(long long dropped_count);
  // A write failed after working, worked again after failing, went into a
  // new file, or the log could not be synced at the end.
  void RecordStateChanged(const QString& note);

 private:
  void OnBytes(const QByteArray& bytes);
  void OnFrame(std::string_view frame);
  // Moves the recording to the log of the day of `received` when it is not there yet.
  void FollowTheDay(std::chrono::system_clock::time_point received);

  std::unique_ptr<TncLink> link_;
  std::optional<KissRecorder> recorder_;
  std::string daily_folder_;  // "": one log only
  bool earlier_day_failed_ = false;
  Clock clock_;
  KissSplitter splitter_{KissFraming::kLine, kMaxLiveFrameBytes};
  long long packet_count_ = 0;
};

}  // namespace zarvo
