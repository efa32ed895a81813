/*
 * Small helpers that give widgets the window's font and colours; each colour helper edits a copy
 * of the widget's palette and sets it back.
 */
#include "ui/window_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace zarvo {

QFont WindowFont(const QString& family, double point_size, bool bold) {
  QFont font;
  // Qt tries these families in order, so the sans-serif fallbacks take over where the named family
  // is missing.
  font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(point_size);
  font.setBold(bold);
  return font;
}

void SetBackground(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Window, color);
  widget.setPalette(palette);
  // Without auto-fill, a widget that does not paint its own background would not show the Window
  // colour.
  widget.setAutoFillBackground(true);
}

void MakeBorderlessText(QLineEdit& text) {
  text.setReadOnly(true);
  text.setFrame(false);
  text.setFocusPolicy(Qt::NoFocus);
  SetBackground(text, kWindowBackground);
}

void SetTextColor(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::WindowText, color);
  widget.setPalette(palette);
}

// Read from the application palette, so the value stays the default even for a widget whose own
// palette SetTextColor has changed.
QColor DefaultTextColor() { return QApplication::palette().color(QPalette::WindowText); }

}  // namespace zarvo
