#pragma once

#include <QWidget>
#include <deque>

#include "alerts/alert_event.h"

class QListWidget;

namespace zarvo {

// View → Alerts: the last alerts of this run, newest first, each with its
// time; a click on one asks the main window to show its frame and channel.
// Kept while hidden, so that it holds what came meanwhile.
class AlertsWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kKeptAlerts = 200;

  explicit AlertsWindow(QWidget* parent = nullptr);

  void Add(const AlertEvent& event);

 signals:
  void AlertChosen(const zarvo::AlertEvent& event);

 private:
  QListWidget* list_;
  std::deque<AlertEvent> events_;  // as the list's rows, newest first
};

}  // namespace zarvo
