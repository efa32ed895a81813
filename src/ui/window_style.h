#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace zarvo {

inline const QColor kWindowBackground(240, 240, 240);
inline const QColor kGreyText(128, 128, 128);
inline const QColor kSelectedValueBackground(255, 255, 192);
inline const QColor kValueBackground(255, 255, 255);

// The window's fonts, falling back to a sans-serif with the same metrics
// (Liberation Sans) or the system's sans-serif where they are missing.
QFont WindowFont(const QString& family, double point_size, bool bold = false);

void SetBackground(QWidget& widget, const QColor& color);
void SetTextColor(QWidget& widget, const QColor& color);

// The application's ordinary text colour, for controls inside a grey-captioned box.
QColor DefaultTextColor();

}  // namespace zarvo
