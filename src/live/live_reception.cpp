#include "live/live_reception.h"

namespace zarvo {

LiveReception::LiveReception(std::unique_ptr<TncLink> link, std::string record_path, Clock clock,
                             QObject* parent)
    : QObject(parent), link_(std::move(link)), clock_(std::move(clock)) {
  if (!record_path.empty()) recorder_.emplace(std::move(record_path));
  connect(link_.get(), &TncLink::Received, this, &LiveReception::OnBytes);
  // A frame cut by the end of a connection is lost; the next one starts clean.
  connect(link_.get(), &TncLink::Lost, this, [this] { splitter_.Abandon(); });
}

LiveReception::~LiveReception() = default;

const std::string& LiveReception::RecordPath() const {
  static const std::string kNone;
  return recorder_ ? recorder_->Path() : kNone;
}

void LiveReception::RecordDaily(std::string folder) {
  daily_folder_ = std::move(folder);
  recorder_.emplace(DailyLogPath(daily_folder_, clock_()));
}

void LiveReception::FollowTheDay(std::chrono::system_clock::time_point received) {
  std::string path = DailyLogPath(daily_folder_, received);
  if (path == recorder_->Path()) return;
  if (const auto error = recorder_->Sync()) {
    emit RecordStateChanged(QString::fromStdString(error->Message()));
  }
  if (recorder_->UnrecordedCount() > 0) {
    emit RecordStateChanged(QString::fromStdString(RecordLostNote(*recorder_)));
  }
  earlier_day_failed_ |= recorder_->Failed();
  recorder_.emplace(std::move(path));
  // A file that cannot be opened is told by the append that follows.
  if (!recorder_->Open()) {
    emit RecordStateChanged(
        QStringLiteral("recording into %1").arg(QString::fromStdString(recorder_->Path())));
  }
}

std::optional<FileError> LiveReception::Start() {
  if (recorder_) {
    if (auto error = recorder_->Open()) return error;
  }
  link_->Start();
  return std::nullopt;
}

std::string LiveReception::RecordFailureNote() const {
  return recorder_ && recorder_->Error() ? RecordFailedNote(*recorder_) : std::string();
}

void LiveReception::Stop() {
  link_->Stop();
  if (!recorder_) return;
  if (const auto error = recorder_->Sync()) {
    emit RecordStateChanged(QString::fromStdString(error->Message()));
  }
  // The notes while it failed told the count so far; the end tells it all.
  if (recorder_->UnrecordedCount() > 0) {
    emit RecordStateChanged(QString::fromStdString(RecordLostNote(*recorder_)));
  }
}

void LiveReception::OnBytes(const QByteArray& bytes) {
  const long long dropped_before = splitter_.DroppedCount();
  splitter_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [this](const KissFrame& frame) { OnFrame(frame.bytes); });
  if (splitter_.DroppedCount() != dropped_before) emit FrameDropped(splitter_.DroppedCount());
}

void LiveReception::OnFrame(std::string_view frame) {
  // One reading of the clock for the stamp and the day's log, so that a
  // packet at midnight is whole in the log of the day its stamp tells.
  const auto received = clock_();
  const std::string stamp = ReceptionStampText(received);
  const std::string recorded = RecordedPacket(frame, stamp);
  if (recorder_ && !daily_folder_.empty()) FollowTheDay(received);
  if (recorder_) {
    // Written before it is shown; a failure is told and the packet shown anyway.
    const std::optional<FileError> failing_before = recorder_->Error();
    const bool was_failing = failing_before.has_value();
    const RecordResult result = recorder_->Append(recorded);
    // A new reason (the disk full, then the folder gone) is news too.
    const bool new_reason =
        result == RecordResult::kFailed &&
        (!was_failing || failing_before->Message() != recorder_->Error()->Message());
    if (new_reason) {
      emit RecordStateChanged(QString::fromStdString(RecordFailedNote(*recorder_)));
    } else if (result != RecordResult::kFailed && was_failing) {
      emit RecordStateChanged(QString::fromStdString(RecordResumedNote(*recorder_)));
    } else if (result == RecordResult::kWrittenToNewFile) {
      emit RecordStateChanged(QString::fromStdString(RecordNewFileNote(*recorder_)));
    }
  }
  ++packet_count_;
  emit PacketReceived(QByteArray(recorded.data(), static_cast<qsizetype>(recorded.size())),
                      QString::fromStdString(stamp));
}

}  // namespace zarvo
