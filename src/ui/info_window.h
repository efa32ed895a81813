#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace zarvo {

// The about window `Info`: the program's name and version, a picture and the
// warranty disclaimer. Modeless, deleted when closed; Escape closes it.
class InfoWindow : public QWidget {
  Q_OBJECT

 public:
  explicit InfoWindow(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Load();

  QLabel* version_;
  QLabel* disclaimer_;
};

// Opens the one about window: creates it in `instance` when there is none (or
// the one there is closing), otherwise brings it to the front.
InfoWindow* ShowInfoWindow(QPointer<InfoWindow>& instance, QWidget* parent);

}  // namespace zarvo
