#pragma once

#include <QPointer>
#include <QWidget>

namespace zarvo {

// Centres `window` on its screen now, and once more when the window manager
// has put its frame around it: only then is the frame's size known, and a
// window centred without it sits half a title bar low.
void CentreOnScreen(QWidget& window);

// Shows the one window of its kind that `instance` holds, made anew and
// centred when there is none. A closed window lingers hidden until its
// deferred delete runs; it must not be shown again, so it counts as gone.
template <class Window>
Window* ShowTheOneWindow(QPointer<Window>& instance, QWidget* parent) {
  if (instance.isNull() || !instance->isVisible()) {
    instance = new Window(parent);
    CentreOnScreen(*instance);
  }
  instance->show();
  instance->raise();
  instance->activateWindow();
  return instance;
}

}  // namespace zarvo
