#pragma once

#include <QSettings>

namespace zarvo {

// The user's settings of the window (~/.config/zarvo/zarvo-decoder.conf):
// the last folders, recent loads, the TNC dialog's choices, History's period.
inline QSettings UserSettings() {
  return QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"));
}

}  // namespace zarvo
