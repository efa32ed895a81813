#pragma once

#include <QRect>

namespace zarvo {

// The window's geometry is given in twips; at 96 dpi a pixel is 15 twips, and
// Qt's own high-dpi scaling takes it from there.
constexpr int TwipsToPixels(int twips) { return (twips + 7) / 15; }

struct TwipsRect {
  int left;
  int top;
  int width;
  int height;

  QRect ToPixels() const {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
  }
};

}  // namespace zarvo
