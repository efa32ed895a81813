#pragma once

#include <QLabel>

#include "station/station.h"

namespace zarvo {

// How the station's sharing stands, in the status area: "shared: 1204
// sent, 3 waiting, 0 refused", with each destination's counts and last
// problem in the tooltip. Hidden while nothing is shared.
class ShareIndicator : public QLabel {
  Q_OBJECT

 public:
  explicit ShareIndicator(QWidget* parent = nullptr);

  void Show(const StationStatus& status);

 signals:
  // Shown or hidden: the status area may need to change.
  void VisibilityChanged();
};

}  // namespace zarvo
