#pragma once

#include <qcustomplot.h>

#include <vector>

#include "decoder/column_cover.h"

namespace zarvo {

// The times the satellite was in the earth's shadow, shaded behind a chart's
// series: a light grey band where the chart is zoomed in far enough to see
// each, and zoomed out each pixel column as grey as the share of its keys in
// shadow. Any chart whose key axis the spans are given in can take it.
class ShadowShading : public QCPLayerable {
 public:
  explicit ShadowShading(QCPAxis* key_axis);

  // Spans in key units, in order and apart; none takes the shading off.
  void Show(std::vector<KeySpan> shadows);
  const std::vector<KeySpan>& Shadows() const { return shadows_; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;
  QRect clipRect() const override;

 private:
  QCPAxis* key_axis_;
  std::vector<KeySpan> shadows_;
};

}  // namespace zarvo
