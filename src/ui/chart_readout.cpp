/*
 * Positions a tooltip-like label over its parent chart. The label stays hidden until ShowBeside
 * sizes it, places it at an offset from the pointer and shows it, while mouse events pass through
 * to the chart.
 */
#include "ui/chart_readout.h"

#include <algorithm>

#include "ui/window_style.h"

namespace zarvo {
namespace {

// Distance from the pointer, clear of the pointer's own image.
constexpr int kOffsetPx = 14;

}  // namespace

ChartReadout::ChartReadout(QWidget* chart) : QLabel(chart) {
  setObjectName(QStringLiteral("ChartReadout"));
  setAccessibleName(QStringLiteral("Chart read-out"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 7.5));
  setFrameShape(QFrame::Box);
  setMargin(2);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 225));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  hide();
}

// Example: pointer (100, 50), box 80×20, chart 150×100. The left edge 114 would end at 194, past
// 150, so it flips to 6; the top edge 64 ends at 84 and stays. Clamping at 0 keeps the corner
// inside when neither side fits.
void ChartReadout::ShowBeside(QPoint pointer) {
  const QSize size = sizeHint();
  resize(size);
  const QSize room = parentWidget()->size();
  int left = pointer.x() + kOffsetPx;
  if (left + size.width() > room.width()) left = pointer.x() - kOffsetPx - size.width();
  int top = pointer.y() + kOffsetPx;
  if (top + size.height() > room.height()) top = pointer.y() - kOffsetPx - size.height();
  move(std::max(0, left), std::max(0, top));
  show();
}

}  // namespace zarvo
