#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "limits/limit_colours.h"

class QLineEdit;

namespace zarvo {

inline const QColor kWindowBackground(240, 240, 240);
inline const QColor kGreyText(128, 128, 128);
inline const QColor kSelectedValueBackground(255, 255, 192);
inline const QColor kValueBackground(255, 255, 255);

// A colour of limit_colours.h, where all the limits' colours are kept.
inline QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

// The window's fonts, falling back to a sans-serif with the same metrics
// (Liberation Sans) or the system's sans-serif where they are missing.
QFont WindowFont(const QString& family, double point_size, bool bold = false);

void SetBackground(QWidget& widget, const QColor& color);
void SetTextColor(QWidget& widget, const QColor& color);

// A read-only text without a frame on the window's grey, which takes no
// focus: the status line and the frame counter.
void MakeBorderlessText(QLineEdit& text);

// The application's ordinary text colour, for controls inside a grey-captioned box.
QColor DefaultTextColor();

}  // namespace zarvo
