/*
 * Paints the area between two QCustomPlot graphs on the grid layer. draw turns each pair of
 * neighbouring points into a Piece of pixel coordinates, skipping stretches with a missing low
 * value or lying wholly outside the shown keys. It then hands the pieces to DrawPieces when the
 * painter is vectorized, and to DrawColumns otherwise. DrawColumns sets the band into one image
 * column by column. The two graphs must hold the same number of points, read pairwise as sharing
 * keys.
 */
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
  // Nothing is drawn while the high graph is hidden, when the graphs differ in length, or with
  // fewer than two points, since a piece needs a pair.
  if (!high_->visible() || lows->size() != highs->size() || lows->size() < 2) return;
  const QCPAxis* keys = low_->keyAxis();
  const QCPAxis* values = low_->valueAxis();
  const QCPRange shown = keys->range();
  std::vector<Piece> pieces;
  auto low = lows->constBegin();
  auto high = highs->constBegin();
  for (auto next_low = low + 1; next_low != lows->constEnd(); ++low, ++high, ++next_low) {
    const auto next_high = high + 1;
    // Only the low values are tested; a NaN there breaks the band for the stretches on either side
    // of that point.
    if (std::isnan(low->value) || std::isnan(next_low->value)) continue;
    // A stretch is kept if any part of it overlaps the shown keys, so pieces can reach past the
    // axis rect's edges.
    if (next_low->key < shown.lower || low->key > shown.upper) continue;
    pieces.push_back({keys->coordToPixel(low->key), keys->coordToPixel(next_low->key),
                      values->coordToPixel(high->value), values->coordToPixel(next_high->value),
                      values->coordToPixel(low->value), values->coordToPixel(next_low->value)});
  }
  if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
    DrawPieces(painter, pieces);
  } else {
    DrawColumns(painter, pieces);
  }
}

void BandFill::DrawPieces(QCPPainter* painter, const std::vector<Piece>& pieces) const {
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour_);
  for (const Piece& piece : pieces) {
    const std::array<QPointF, 4> corners = {
        QPointF(piece.from, piece.top_from), QPointF(piece.to, piece.top_to),
        QPointF(piece.to, piece.bottom_to), QPointF(piece.from, piece.bottom_from)};
    painter->drawConvexPolygon(corners.data(), static_cast<int>(corners.size()));
  }
}

void BandFill::DrawColumns(QCPPainter* painter, const std::vector<Piece>& pieces) const {
  const QRect area = clipRect();
  const double ratio = painter->device()->devicePixelRatioF();
  QImage band((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  // A null image, as from an area of no size, draws nothing.
  if (band.isNull()) return;
  band.setDevicePixelRatio(ratio);
  band.fill(Qt::transparent);
  const QRgb colour = qPremultiply(colour_.rgba());
  const int rows = band.height();
  // Each scanLine() of an image would ask whether it is shared.
  uchar* const pixels = band.bits();
  const qsizetype row_bytes = band.bytesPerLine();
  auto piece = pieces.begin();
  // The single forward pass over columns and pieces relies on the pieces running left to right;
  // the loop ends once they run out.
  for (int column = 0; column < band.width() && piece != pieces.end(); ++column) {
    // As the painter fills a polygon unsmoothed: the pixels whose centres lie within.
    const double x = area.left() + (column + 0.5) / ratio;
    while (piece != pieces.end() && piece->to <= x) ++piece;
    if (piece == pieces.end() || x < piece->from) continue;
    // A piece from 100 to 110 px with x at 102.5 gives along = 0.25, so top is a quarter of the
    // way from top_from to top_to.
    const double along = (x - piece->from) / (piece->to - piece->from);
    const double top = piece->top_from + (piece->top_to - piece->top_from) * along;
    const double bottom = piece->bottom_from + (piece->bottom_to - piece->bottom_from) * along;
    // With top 10.2 px, area.top() 0 and ratio 1, ceil(9.7) is 10: row 10, whose centre is 10.5,
    // is the first filled.
    const int first = std::max(0, static_cast<int>(std::ceil((top - area.top()) * ratio - 0.5)));
    const int last =
        std::min(rows, static_cast<int>(std::ceil((bottom - area.top()) * ratio - 0.5)));
    for (int row = first; row < last; ++row) {
      // The colour is written, not blended, into an image that starts transparent.
      reinterpret_cast<QRgb*>(pixels + row * row_bytes)[column] = colour;
    }
  }
  painter->drawImage(area.topLeft(), band);
}

}  // namespace zarvo
