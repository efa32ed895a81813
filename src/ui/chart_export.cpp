/*
 * Writes a QCustomPlot chart to a PNG, SVG or PDF file chosen by the path's suffix, and returns a
 * line of status for the user. SaveChart adds an optional heading to the plot for the length of
 * the export. It renders the file's bytes in memory with the helper for the format. Only then does
 * it write the whole file through SaveWholeFile. Each failure comes back as a FileError message
 * instead of the saved note.
 */
#include "ui/chart_export.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "decoder/output_file.h"

namespace zarvo {
namespace {

// PNGs are rendered at twice the plot's size in pixels.
constexpr double kPngScale = 2;

QByteArray Png(QCustomPlot& plot) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  // An empty array means failure to SaveChart, which reports that the chart could not be drawn.
  if (!writer.write(plot.toPixmap(0, 0, kPngScale).toImage())) return {};
  return bytes;
}

// Draws the plot through `device`, one device pixel per pixel on screen.
bool Paint(QCustomPlot& plot, QPaintDevice& device) {
  QCPPainter painter;
  if (!painter.begin(&device)) return false;
  plot.toPainter(&painter, plot.width(), plot.height());
  // end() finishes the output, so its result decides success.
  return painter.end();
}

QByteArray Svg(QCustomPlot& plot, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(plot.size());
  generator.setViewBox(QRect(QPoint(0, 0), plot.size()));
  generator.setTitle(title);
  if (!Paint(plot, generator)) return {};
  return bytes;
}

QByteArray Pdf(QCustomPlot& plot, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("ZARVO FM Telemetry Decoder"));
    // A page the chart's size, a point for each pixel.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(plot.size()), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!Paint(plot, writer)) return {};
  }
  return bytes;
}

// A heading over the plot while it is drawn into a file; the plot on screen
// stays as it was.
class FileHeading {
 public:
  FileHeading(QCustomPlot& plot, const QString& text) : plot_(plot) {
    if (text.isEmpty()) return;
    plot_.plotLayout()->insertRow(0);
    heading_ = new QCPTextElement(&plot_, text, plot_.font());
    plot_.plotLayout()->addElement(0, 0, heading_);
    plot_.plotLayout()->setRowStretchFactor(0, 0.001);  // its text's height, no more
    // The immediate replot lays the heading out before any format draws the plot.
    plot_.replot(QCustomPlot::rpImmediateRefresh);
  }
  ~FileHeading() {
    if (heading_ == nullptr) return;
    plot_.plotLayout()->remove(heading_);
    plot_.plotLayout()->simplify();
    // The layout without the heading is replotted through the event queue rather than at once.
    plot_.replot(QCustomPlot::rpQueuedReplot);
  }
  FileHeading(const FileHeading&) = delete;
  FileHeading& operator=(const FileHeading&) = delete;

 private:
  QCustomPlot& plot_;
  QCPTextElement* heading_ = nullptr;
};

}  // namespace

QString SaveChart(QCustomPlot& plot, const QString& path, const QString& heading) {
  // The path in the local file name encoding, as FileError and SaveWholeFile take it; their
  // messages are decoded back the same way.
  const std::string local_path = QFile::encodeName(path).toStdString();
  const auto failed = [&local_path](std::string reason) {
    return QFile::decodeName(FileError{local_path, "saved", std::move(reason)}.Message().c_str());
  };
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Without a heading, SVG and PDF are titled by the file's base name: "pass" for "pass.pdf".
  const QString title = heading.isEmpty() ? QFileInfo(path).completeBaseName() : heading;
  // Destroyed on every return, including the failures below, so the heading never stays on screen.
  const FileHeading shown_heading(plot, heading);
  QByteArray bytes;
  if (suffix == QLatin1String("png")) {
    bytes = Png(plot);
  } else if (suffix == QLatin1String("svg")) {
    bytes = Svg(plot, title);
  } else if (suffix == QLatin1String("pdf")) {
    bytes = Pdf(plot, title);
  } else {
    // The suffix was lowered, so "Chart.PNG" is accepted as PNG.
    return failed("the name must end in .png, .svg or .pdf");
  }
  if (bytes.isEmpty())
    return failed("the chart could not be drawn as " + suffix.toUpper().toStdString());
  // Nothing is written to disk until all the bytes are rendered.
  if (const auto error =
          SaveWholeFile(local_path, std::string_view(bytes.constData(), bytes.size()))) {
    return QFile::decodeName(error->Message().c_str());
  }
  return path + QStringLiteral(" saved");
}

}  // namespace zarvo
