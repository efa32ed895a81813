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

void LiveReception::Stop() {
  link_->Stop();
  if (recorder_) recorder_->Sync();
}

void LiveReception::OnBytes(const QByteArray& bytes) {
  const long long dropped_before = splitter_.DroppedCount();
  splitter_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [this](const KissFrame& frame) { OnFrame(frame.bytes); });
  if (splitter_.DroppedCount() != dropped_before) emit FrameDropped(splitter_.DroppedCount());
}

void LiveReception::OnFrame(std::string_view frame) {
  const std::string stamp = ReceptionStampText(clock_());
  const std::string recorded = RecordedPacket(frame, stamp);
  if (recorder_) {
    // Written before it is shown; a failure is told and the packet shown anyway.
    std::optional<FileError> error = recorder_->Append(recorded);
    const bool changed = error.has_value() != record_error_.has_value();
    record_error_ = std::move(error);
    if (changed) {
      emit RecordStateChanged(record_error_ ? QString::fromStdString(record_error_->Message())
                                            : QStringLiteral("%1 is written again")
                                                  .arg(QString::fromStdString(recorder_->Path())));
    }
  }
  ++packet_count_;
  emit PacketReceived(QByteArray(recorded.data(), static_cast<qsizetype>(recorded.size())),
                      QString::fromStdString(stamp));
}

}  // namespace zarvo
