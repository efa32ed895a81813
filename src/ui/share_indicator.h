#pragma once

#include <QLabel>
#include <memory>
#include <string>

#include "share/share_service.h"
#include "share/station_settings.h"

namespace zarvo {

// The window's sharing: runs a ShareService for the destinations the
// station settings enable and tells how it stands in the status area,
// "shared: 1204 sent, 3 waiting, 0 refused", with each destination's counts
// and last problem in the tooltip. Hidden while nothing is shared.
class ShareIndicator : public QLabel {
  Q_OBJECT

 public:
  explicit ShareIndicator(QWidget* parent = nullptr);
  ~ShareIndicator() override;

  // Shares from the archive at `archive_path` as `settings` say, in place of
  // what was shared before; stops sharing where the path is empty, the
  // settings enable nothing, or they cannot be used (`make_client` empty
  // counts as that too).
  void Restart(const std::string& archive_path, const StationSettings& settings,
               const HttpClientFactory& make_client);
  void Stop();
  // New frames are in the archive.
  void Wake();

 signals:
  // Shown or hidden: the status area may need to change.
  void VisibilityChanged();

 private:
  void Show(const ShareStatus& status);

  std::unique_ptr<ShareService> service_;
};

}  // namespace zarvo
