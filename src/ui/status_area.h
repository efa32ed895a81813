#pragma once

#include <QWidget>

#include "station/station.h"

class QLabel;
class QToolButton;

namespace zarvo {

class LoadProgressBar;
class ShareIndicator;

// The status area below the window. Live reception's state (packets, the
// last one's time, the archive) and the latest limit news each have a line
// of their own, wrapped rather than cut so that both are read whole; below
// them the next pass, the sharing with "Send the refused again", and a long
// load's progress. Hidden while none has anything to tell.
class StatusArea : public QWidget {
  Q_OBJECT

 public:
  // `width`: the window's, which the lines wrap within. `next_pass` is
  // placed in the area.
  StatusArea(int width, QLabel* next_pass, QWidget* parent = nullptr);

  // "" when there is no reception to tell of.
  void ShowReception(const QString& text);
  // The news held until the user has seen it; "" for none.
  void ShowLimitNews(const QString& text);
  void ShowStation(const StationStatus& status);
  LoadProgressBar* Progress() const { return progress_; }
  // Takes in a change of what the area holds (the next pass told anew).
  void Fit();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void RetryRefusedClicked();
  // Whether any part has something to tell now.
  void HasNewsChanged(bool has_news);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int width_;
  QLabel* reception_;
  QLabel* limit_news_;
  QLabel* next_pass_;
  ShareIndicator* share_;
  QToolButton* retry_refused_;
  LoadProgressBar* progress_;
};

}  // namespace zarvo
