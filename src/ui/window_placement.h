#pragma once

#include <QWidget>

namespace zarvo {

// Centres `window` on its screen now, and once more when the window manager
// has put its frame around it: only then is the frame's size known, and a
// window centred without it sits half a title bar low.
void CentreOnScreen(QWidget& window);

}  // namespace zarvo
