#pragma once

#include <qcustomplot.h>

namespace zarvo {

// Fills a channel's band, between the graph of its least values and the
// graph of its greatest (the two hold the same keys; a key without a value
// breaks the band there). Each stretch between two points is filled as a
// piece of four corners of its own: such convex pieces fill at once, where
// one polygon of a point per pixel column, spiking up and down, took the
// painter longer than all the rest of a chart.
class BandFill : public QCPLayerable {
 public:
  BandFill(QCPGraph* low, QCPGraph* high, QColor colour);

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;
  QRect clipRect() const override;

 private:
  QCPGraph* low_;
  QCPGraph* high_;
  QColor colour_;
};

}  // namespace zarvo
