/*
 * Puts the sharing's text and details into the label and shows the label only while the status
 * carries sharing.
 */
#include "ui/share_indicator.h"

namespace zarvo {

ShareIndicator::ShareIndicator(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("ShareIndicator"));
  setAccessibleName(QStringLiteral("Sharing status"));
  setContentsMargins(8, 2, 8, 2);  // in line with the status line above
  hide();
}

void ShareIndicator::Show(const StationStatus& status) {
  const bool sharing = status.sharing.has_value();
  if (sharing) {
    setText(QString::fromStdString(status.sharing->Text()));
    setToolTip(QString::fromStdString(status.sharing->Details()));
  }
  // These are equal only when visibility must flip, so VisibilityChanged fires once per change
  // rather than on every update.
  if (sharing == isHidden()) {
    setVisible(sharing);
    emit VisibilityChanged();
  }
}

}  // namespace zarvo
