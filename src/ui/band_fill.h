#pragma once

#include <qcustomplot.h>

#include <vector>

namespace zarvo {

// Fills a channel's band, between the graph of its least values and the
// graph of its greatest (the two hold the same keys; a key without a value
// breaks the band there). On screen the band is set pixel column by pixel
// column into an image drawn at once: one polygon of a point per pixel
// column, spiking up and down, took the painter longer than all the rest of
// a chart, and a fill of each stretch between two points on its own handed
// each to the painter's threads and waited for them. Drawn as vectors (PDF,
// SVG), each stretch is a piece of four corners of its own.
class BandFill : public QCPLayerable {
 public:
  BandFill(QCPGraph* low, QCPGraph* high, QColor colour);

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;
  QRect clipRect() const override;

 private:
  // The stretch between two points, in pixels: its left and right edge, and
  // its top and bottom at each.
  struct Piece {
    double from, to;
    double top_from, top_to;
    double bottom_from, bottom_to;
  };
  void DrawPieces(QCPPainter* painter, const std::vector<Piece>& pieces) const;
  void DrawColumns(QCPPainter* painter, const std::vector<Piece>& pieces) const;

  QCPGraph* low_;
  QCPGraph* high_;
  QColor colour_;
};

}  // namespace zarvo
