#include "ui/share_indicator.h"

#include "share/destination.h"

namespace zarvo {

ShareIndicator::ShareIndicator(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("ShareIndicator"));
  setAccessibleName(QStringLiteral("Sharing status"));
  setContentsMargins(8, 2, 8, 2);  // in line with the status line above
  hide();
}

// No signal from here: the window around it is going too.
ShareIndicator::~ShareIndicator() {
  if (service_) service_->Stop();
}

void ShareIndicator::Restart(const std::string& archive_path, const StationSettings& settings,
                             const HttpClientFactory& make_client) {
  Stop();
  if (archive_path.empty() || !make_client || EnabledDestinations(settings).empty() ||
      !SharingProblems(settings).empty()) {
    return;
  }
  // The service tells from its own threads; the label changes on this one.
  service_ = std::make_unique<ShareService>(
      archive_path, settings, make_client, [this](const ShareStatus& status) {
        QMetaObject::invokeMethod(this, [this, status] { Show(status); }, Qt::QueuedConnection);
      });
  Show(service_->Status());
  show();
  emit VisibilityChanged();
}

void ShareIndicator::Stop() {
  if (!service_) return;
  service_->Stop();
  service_.reset();
  hide();
  emit VisibilityChanged();
}

void ShareIndicator::Wake() {
  if (service_) service_->Wake();
}

void ShareIndicator::Show(const ShareStatus& status) {
  // A status told before a restart is not this service's.
  if (!service_) return;
  setText(QString::fromStdString(status.Text()));
  setToolTip(QString::fromStdString(status.Details()));
}

}  // namespace zarvo
