#include "commands/live_command.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include "decoder/kiss_recorder.h"
#include "live/kiss_serial_link.h"
#include "live/kiss_tcp_link.h"

namespace zarvo {
namespace {

std::unique_ptr<TncLink> MakeLink(const ListenRequest& request) {
  if (request.serial) {
    return std::make_unique<KissSerialLink>(request.serial_device, request.serial_speed);
  }
  return KissTcpLink::ForAddress(request.tcp_address);
}

}  // namespace

LiveCommand::LiveCommand(LiveView& view, LogLoader& loader, LoadedFiles& files,
                         const CommandSeams& seams, QObject* parent)
    : QObject(parent), view_(view), loader_(loader), files_(files), seams_(seams) {}

LiveCommand::~LiveCommand() = default;

void LiveCommand::MenuFileListen() {
  if (const std::optional<ListenRequest> request = seams_.choose_tnc(view_.DialogParent())) {
    Listen(*request);
  }
}

void LiveCommand::Listen(const ListenRequest& request) {
  std::unique_ptr<TncLink> link = MakeLink(request);
  if (!link) {
    view_.ShowStatus(QStringLiteral("%1 is no HOST:PORT").arg(request.tcp_address));
    return;
  }
  MenuFileStopListening();
  const QString log =
      QDir(request.record_folder).filePath(QString::fromStdString(RecordedLogName(seams_.now())));
  StartLoad(log);
  connect(link.get(), &TncLink::StateChanged, this, [this](LinkState, const QString& note) {
    state_note_ = note;
    ShowLiveStatus();
  });
  reception_ = std::make_unique<LiveReception>(std::move(link),
                                               QFile::encodeName(log).toStdString(), seams_.now);
  connect(reception_.get(), &LiveReception::PacketReceived, this,
          [this](const QByteArray& recorded, const QString& stamp) {
            last_stamp_ = stamp;
            Feed(recorded);
          });
  connect(reception_.get(), &LiveReception::RecordStateChanged, this, &LiveCommand::ShowLiveStatus);
  connect(reception_.get(), &LiveReception::FrameDropped, this, &LiveCommand::ShowLiveStatus);
  reception_->Start();
  emit ActiveChanged(true);
}

void LiveCommand::MenuFileFollow() {
  const std::optional<QString> path = seams_.choose_followed_log(view_.DialogParent());
  if (!path) return;
  MenuFileStopListening();
  StartLoad(*path);
  state_note_ = QStringLiteral("following %1").arg(*path);
  follower_ = std::make_unique<LogFollower>(*path);
  connect(follower_.get(), &LogFollower::Appended, this, &LiveCommand::Feed);
  connect(follower_.get(), &LogFollower::Restarted, this, [this](const QString& reason) {
    loader_.FinishStream();
    StartLoad(follower_->Path());
    state_note_ = QStringLiteral("%1 %2: a new load from its start").arg(follower_->Path(), reason);
    ShowLiveStatus();
  });
  connect(follower_.get(), &LogFollower::ReadFailed, this, [this](const QString& reason) {
    state_note_ = QStringLiteral("%1 could not be read: %2").arg(follower_->Path(), reason);
    ShowLiveStatus();
  });
  ShowLiveStatus();
  follower_->Start();
  emit ActiveChanged(true);
}

void LiveCommand::MenuFileStopListening() {
  if (!Active()) return;
  if (reception_) reception_->Stop();  // the log is on the disk after this
  if (follower_) follower_->Stop();
  ShowLiveStatus();
  reception_.reset();
  follower_.reset();
  loader_.FinishStream();
  emit ActiveChanged(false);
}

void LiveCommand::StartLoad(const QString& current_file) {
  view_.PrepareNewLoad();
  loader_.StartLoad();
  loader_.StartStream(QFile::encodeName(current_file).toStdString());
  files_.List3 = QStringList{current_file};
  files_.CurrentFile = current_file;
  first_frame_pending_ = true;
  arrivals_pending_ = false;
  last_stamp_.clear();
}

void LiveCommand::Feed(const QByteArray& bytes) {
  bool kept = false;
  loader_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
               [&kept](const TelemetryOutcome& frame) { kept |= frame.Kept(); });
  // A burst of packets (a TNC's queue after a reconnect, a log's backlog) is
  // shown once, after the event loop has handed over all of it.
  if (kept && !arrivals_pending_) {
    arrivals_pending_ = true;
    QTimer::singleShot(0, this, &LiveCommand::ShowArrivals);
  }
  ShowLiveStatus();
}

void LiveCommand::ShowArrivals() {
  if (!arrivals_pending_) return;
  arrivals_pending_ = false;
  view_.FramesArrived();
  if (first_frame_pending_) {
    first_frame_pending_ = false;
    view_.FileLoaded();  // as after a file: the battery voltage selected
  }
}

void LiveCommand::ShowLiveStatus() {
  QStringList parts;
  if (reception_ && reception_->RecordError()) {
    parts << QString::fromStdString(reception_->RecordError()->Message());
  }
  parts << state_note_;
  const LogRead& read = loader_.Current();
  if (reception_) {
    const long long packets = reception_->PacketCount();
    QString count = QStringLiteral("%1 packet%2").arg(packets).arg(packets == 1 ? "" : "s");
    if (!last_stamp_.isEmpty()) count += QStringLiteral(", the last at %1 UTC").arg(last_stamp_);
    parts << count;
    if (const long long dropped = reception_->DroppedCount(); dropped > 0) {
      parts << QStringLiteral("%1 frame%2 over %3 bytes dropped")
                   .arg(dropped)
                   .arg(dropped == 1 ? "" : "s")
                   .arg(kMaxLiveFrameBytes);
    }
  } else {
    parts << QStringLiteral("%1 telemetry frames").arg(read.telemetry_frames);
  }
  view_.ShowStatus(parts.join(QStringLiteral("; ")) +
                   QString::fromStdString(NotKeptNote(read.not_kept)));
}

}  // namespace zarvo
