#include "ui/band_fill.h"

#include <array>
#include <cmath>

namespace zarvo {

BandFill::BandFill(QCPGraph* low, QCPGraph* high, QColor colour)
    // Over the grid lines, under the series' lines and marks.
    : QCPLayerable(low->parentPlot(), QStringLiteral("grid")),
      low_(low),
      high_(high),
      colour_(colour) {}

void BandFill::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  // The band's edges are the graphs' own, drawn unsmoothed.
  painter->setAntialiasing(false);
}

QRect BandFill::clipRect() const { return low_->keyAxis()->axisRect()->rect(); }

void BandFill::draw(QCPPainter* painter) {
  const QSharedPointer<QCPGraphDataContainer> lows = low_->data();
  const QSharedPointer<QCPGraphDataContainer> highs = high_->data();
  if (!high_->visible() || lows->size() != highs->size() || lows->size() < 2) return;
  const QCPAxis* keys = low_->keyAxis();
  const QCPAxis* values = low_->valueAxis();
  const QCPRange shown = keys->range();
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour_);
  auto low = lows->constBegin();
  auto high = highs->constBegin();
  for (auto next_low = low + 1; next_low != lows->constEnd(); ++low, ++high, ++next_low) {
    const auto next_high = high + 1;
    if (std::isnan(low->value) || std::isnan(next_low->value)) continue;
    if (next_low->key < shown.lower || low->key > shown.upper) continue;
    const double from = keys->coordToPixel(low->key);
    const double to = keys->coordToPixel(next_low->key);
    const std::array<QPointF, 4> piece = {QPointF(from, values->coordToPixel(high->value)),
                                          QPointF(to, values->coordToPixel(next_high->value)),
                                          QPointF(to, values->coordToPixel(next_low->value)),
                                          QPointF(from, values->coordToPixel(low->value))};
    painter->drawConvexPolygon(piece.data(), static_cast<int>(piece.size()));
  }
}

}  // namespace zarvo
