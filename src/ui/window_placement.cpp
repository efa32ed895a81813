#include "ui/window_placement.h"

#include <QEvent>
#include <QScreen>

namespace zarvo {
namespace {

void MoveToCentre(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

// Waits for the first move or resize that comes with a frame (the window
// manager's reparenting), centres the window then and goes away. Without a
// window manager no frame comes, and the first centring was already right.
class CentreWhenFramed : public QObject {
 public:
  explicit CentreWhenFramed(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (moved && window_.frameGeometry().size() != window_.size()) {
      window_.removeEventFilter(this);
      MoveToCentre(window_);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

void CentreOnScreen(QWidget& window) {
  MoveToCentre(window);
  new CentreWhenFramed(window);
}

}  // namespace zarvo
