#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "limits/limit_summary.h"

class QLabel;
class QTreeWidget;

namespace zarvo {

// The "Limits" window: where the limits come from, then the channels out of
// limits at the frame shown and how many frames of the load had each.
// Modeless, and deleted when closed; the main window keeps it up to date.
class LimitsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LimitsWindow(QWidget* parent = nullptr);

  // `heading` tells the limits file and the frame shown.
  void Show(const QString& heading, const std::vector<LimitSummaryRow>& rows);

 private:
  QLabel* heading_;
  QTreeWidget* list_;
};

// Opens the one limits window, as ShowInfoWindow opens the one about window.
LimitsWindow* ShowLimitsWindow(QPointer<LimitsWindow>& instance, QWidget* parent);

}  // namespace zarvo
