#pragma once

#include <QString>

class QCustomPlot;

namespace zarvo {

// Draws `plot` as it stands into a PNG (at twice its size on screen, for
// print), SVG or PDF file after the suffix of `path`, written whole or not
// at all, with `heading` (if any) above it and as the document's title.
// Returns the status line's text: "PATH saved" or "PATH could not be saved:
// REASON".
QString SaveChart(QCustomPlot& plot, const QString& path, const QString& heading = {});

}  // namespace zarvo
