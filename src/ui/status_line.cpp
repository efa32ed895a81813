#include "ui/status_line.h"

#include <utility>

#include "ui/window_style.h"

namespace zarvo {
namespace {

// Long enough to read a full path in the status line.
constexpr int kPassingNoteMs = 6000;

// `text`, or as much of it as fits `width` ending with a whole word and "…".
// A text whose first word alone is too wide stays whole: the line shows its
// start.
QString CutAfterWholeWord(const QString& text, const QFontMetrics& metrics, int width) {
  // A line edit keeps a few pixels of margin inside its rectangle.
  constexpr int kMarginPixels = 4;
  const int room = width - kMarginPixels;
  if (metrics.horizontalAdvance(text) <= room) return text;
  const QString kEllipsis = QStringLiteral("\u2026");
  for (qsizetype blank = text.lastIndexOf(QLatin1Char(' ')); blank > 0;
       blank = text.lastIndexOf(QLatin1Char(' '), blank - 1)) {
    const QString start = text.left(blank);
    if (metrics.horizontalAdvance(start + kEllipsis) <= room) return start + kEllipsis;
  }
  return text;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("Text4"));
  setAccessibleName(QStringLiteral("Status line"));
  MakeBorderlessText(*this);
  SetTextColor(*this, kGreyText);
  passing_timer_.setSingleShot(true);
  passing_timer_.setInterval(kPassingNoteMs);
  connect(&passing_timer_, &QTimer::timeout, this, [this] {
    // Nothing newer came: the note stays as the line's news.
    if (news_.isEmpty()) news_ = passing_note_;
    passing_note_.clear();
    Compose();
  });
}

void StatusLine::Show(const QString& text) {
  news_ = text;
  Compose();
}

void StatusLine::HoldForAWhile() {
  passing_note_ = std::exchange(news_, QString());
  passing_timer_.start();
  Compose();
}

void StatusLine::SetStanding(const QString& text) {
  standing_ = text;
  Compose();
}

void StatusLine::Compose() {
  QString text;
  for (const QString* part : {&passing_note_, &standing_, &news_}) {
    if (part->isEmpty()) continue;
    if (!text.isEmpty()) text += QStringLiteral(" | ");
    text += *part;
  }
  // The start holds what matters (the path, "could not be read"), so a text too
  // long for the line is cut at its end, after a whole word.
  setText(CutAfterWholeWord(text, fontMetrics(), contentsRect().width()));
  setCursorPosition(0);
  setToolTip(text);
  setAccessibleDescription(text);
}

}  // namespace zarvo
