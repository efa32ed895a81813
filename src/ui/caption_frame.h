#pragma once

#include <QGroupBox>

namespace zarvo {

// A group box drawn as the window's layout expects it: the frame line runs
// through the middle of the caption, the caption sits a little in from the
// corner, and the inside is the window colour. The controls are placed just
// below the caption, where a style that puts its caption above the line
// would run the line through them.
class CaptionFrame : public QGroupBox {
  Q_OBJECT

 public:
  explicit CaptionFrame(const QString& caption = {}, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zarvo
