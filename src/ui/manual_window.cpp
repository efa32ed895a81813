/*
 * Shows the manual from the README compiled into the Qt resources. ManualPart cuts out the text
 * between the start and end marks, and the window renders that as Markdown in a text browser. A
 * README that cannot be opened gives empty text.
 */
#include "ui/manual_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/window_placement.h"

namespace zarvo {
namespace {

constexpr char kReadme[] = ":/manual/README.md";
constexpr char kStartMark[] = "<!-- Help → Manual in the window shows from here";
constexpr char kEndMark[] = "<!-- End of what Help → Manual shows. -->";

}  // namespace

QString ManualPart(const QString& readme) {
  const qsizetype start = readme.indexOf(QString::fromUtf8(kStartMark));
  const qsizetype end = readme.indexOf(QString::fromUtf8(kEndMark));
  // A missing mark, or an end mark before the start mark, falls back to the whole README.
  if (start < 0 || end < start) return readme;
  // The start mark's line is dropped whole, up to its newline, so the text begins on the next line
  // and stops just before the end mark.
  const qsizetype after_start = readme.indexOf(QLatin1Char('\n'), start);
  return readme.mid(after_start + 1, end - after_start - 1);
}

ManualWindow::ManualWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("ZARVO FM Telemetry Decoder: Manual"));
  auto* text = new QTextBrowser(this);
  text->setObjectName(QStringLiteral("ManualText"));
  text->setAccessibleName(QStringLiteral("Manual"));
  text->setOpenExternalLinks(true);
  // The README names its pictures as docs/…, which live beside it.
  text->setSearchPaths({QStringLiteral(":/manual")});
  QFile readme(QString::fromLatin1(kReadme));
  const QString markdown =
      readme.open(QIODevice::ReadOnly) ? QString::fromUtf8(readme.readAll()) : QString();
  text->setMarkdown(ManualPart(markdown));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text);
  resize(820, 640);
}

ManualWindow* ShowManualWindow(QPointer<ManualWindow>& instance, QWidget* parent) {
  return ShowTheOneWindow(instance, parent);
}

}  // namespace zarvo
