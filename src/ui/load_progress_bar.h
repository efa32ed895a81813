#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace zarvo {

// How far a long load is, in the status area, with Cancel: shown while a
// load reads more than one log or a large one, hidden otherwise.
class LoadProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit LoadProgressBar(QWidget* parent = nullptr);

  // The log being read (from 1) of all, and the share of it read so far.
  void Show(int log, int logs, double log_fraction);
  // Hides the bar, and forgets a Cancel.
  void Finish();
  bool CancelClicked() const { return cancel_clicked_; }

 signals:
  void VisibilityChanged();

 private:
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancel_clicked_ = false;
};

}  // namespace zarvo
