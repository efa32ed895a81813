#include "ui/shadow_shading.h"

#include <cmath>

namespace zarvo {
namespace {

// Light enough that the series and the limit lines stay plain over it.
constexpr int kShadowGrey = 150;
constexpr int kMostAlpha = 70;

}  // namespace

ShadowShading::ShadowShading(QCPAxis* key_axis)
    // Over the plot's background, under the grid lines and the series.
    : QCPLayerable(key_axis->parentPlot(), QStringLiteral("background")), key_axis_(key_axis) {}

void ShadowShading::Show(std::vector<KeySpan> shadows) {
  shadows_ = std::move(shadows);
  setVisible(!shadows_.empty());
}

void ShadowShading::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  painter->setAntialiasing(false);
}

QRect ShadowShading::clipRect() const { return key_axis_->axisRect()->rect(); }

void ShadowShading::draw(QCPPainter* painter) {
  if (shadows_.empty()) return;
  const QRect area = key_axis_->axisRect()->rect();
  const int columns = area.width();
  const double from = key_axis_->pixelToCoord(area.left());
  const double to = key_axis_->pixelToCoord(area.left() + columns);
  if (columns <= 0 || to <= from) return;
  const std::vector<double> cover = ColumnCover(shadows_, from, to, columns);
  painter->setPen(Qt::NoPen);
  // Columns of one shade drawn as one rectangle: a band is one fill.
  int start = 0;
  for (int column = 1; column <= columns; ++column) {
    const int alpha =
        static_cast<int>(std::lround(cover[static_cast<std::size_t>(start)] * kMostAlpha));
    if (column < columns &&
        std::lround(cover[static_cast<std::size_t>(column)] * kMostAlpha) == alpha) {
      continue;
    }
    if (alpha > 0) {
      painter->setBrush(QColor(kShadowGrey, kShadowGrey, kShadowGrey, alpha));
      painter->drawRect(QRect(area.left() + start, area.top(), column - start, area.height()));
    }
    start = column;
  }
}

}  // namespace zarvo
