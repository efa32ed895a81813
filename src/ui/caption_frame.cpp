#include "ui/caption_frame.h"

#include <QPainter>

#include "ui/window_style.h"

namespace zarvo {
namespace {

// Pixels from the frame's corner to the caption's gap, and on each side of the
// caption within the gap.
constexpr int kCaptionInset = 6;
constexpr int kCaptionPadding = 2;

// The frame line is etched: a grey line with a white one beside it.
const QColor kEtchShadow(160, 160, 160);
const QColor kEtchLight(255, 255, 255);

}  // namespace

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  SetBackground(*this, kWindowBackground);
}

void CaptionFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int line_top = metrics.height() / 2;
  const QRect line = rect().adjusted(0, line_top, -2, -2);
  painter.setPen(kEtchShadow);
  painter.drawRect(line);
  painter.setPen(kEtchLight);
  painter.drawRect(line.translated(1, 1));

  if (title().isEmpty()) return;
  const QRect gap(kCaptionInset, 0, metrics.horizontalAdvance(title()) + 2 * kCaptionPadding,
                  metrics.height());
  painter.fillRect(gap, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(gap, Qt::AlignCenter | Qt::TextSingleLine, title());
}

}  // namespace zarvo
