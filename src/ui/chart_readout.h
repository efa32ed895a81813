#pragma once

#include <QLabel>

namespace zarvo {

// The small box beside the pointer that tells the frame and values under it.
// It takes no mouse events, so the chart below keeps receiving them.
class ChartReadout : public QLabel {
  Q_OBJECT

 public:
  explicit ChartReadout(QWidget* chart);

  // Shows the box below and to the right of `pointer`, or on whichever side
  // keeps it within the chart.
  void ShowBeside(QPoint pointer);
};

}  // namespace zarvo
