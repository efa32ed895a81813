/*
 * Lays out two wrapped news lines above a row holding the next pass, the sharing indicator, the
 * retry button and a load's progress. HasNewsChanged reports whether any of these shows anything.
 * ShowReception and ShowLimitNews call Fit, and so does any visibility change of the progress bar
 * or the sharing indicator. sizeHint takes its height from heightForWidth, so wrapped lines get
 * the rows they need.
 */
#include "ui/status_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/load_progress_bar.h"
#include "ui/share_indicator.h"

namespace zarvo {
namespace {

// Every news line starts hidden, and Fit shows both together.
QLabel* MakeNewsLine(QWidget* parent, const QString& name, const QString& accessible_name) {
  auto* line = new QLabel(parent);
  line->setObjectName(name);
  line->setAccessibleName(accessible_name);
  line->setWordWrap(true);
  line->setTextFormat(Qt::PlainText);
  line->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line->setContentsMargins(8, 0, 8, 0);  // in line with the sharing below
  // An empty line keeps its height, so the window does not jump as news comes and goes.
  line->setMinimumHeight(line->fontMetrics().lineSpacing());
  line->hide();
  return line;
}

}  // namespace

StatusArea::StatusArea(int width, QLabel* next_pass, QWidget* parent)
    : QWidget(parent),
      width_(width),
      reception_(
          MakeNewsLine(this, QStringLiteral("ReceptionState"), QStringLiteral("Reception state"))),
      limit_news_(MakeNewsLine(this, QStringLiteral("LimitNews"), QStringLiteral("Limit news"))),
      next_pass_(next_pass),
      share_(new ShareIndicator(this)),
      retry_refused_(new QToolButton(this)),
      progress_(new LoadProgressBar(this)) {
  setObjectName(QStringLiteral("StatusArea"));
  retry_refused_->setObjectName(QStringLiteral("RetryRefused"));
  retry_refused_->setText(QStringLiteral("Send the refused again"));
  retry_refused_->setAccessibleName(QStringLiteral("Send the refused frames again"));
  retry_refused_->hide();
  connect(retry_refused_, &QToolButton::clicked, this, &StatusArea::RetryRefusedClicked);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(next_pass_);
  // Stretch 1 gives the sharing text the leftover room, so the other parts keep their own size.
  bottom->addWidget(share_, 1);
  bottom->addWidget(retry_refused_);
  bottom->addWidget(progress_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(reception_);
  layout->addWidget(limit_news_);
  layout->addLayout(bottom);

  connect(progress_, &LoadProgressBar::VisibilityChanged, this, &StatusArea::Fit);
  connect(share_, &ShareIndicator::VisibilityChanged, this, &StatusArea::Fit);
}

void StatusArea::ShowReception(const QString& text) {
  reception_->setText(text);
  reception_->setAccessibleDescription(text);
  Fit();
}

void StatusArea::ShowLimitNews(const QString& text) {
  limit_news_->setText(text);
  limit_news_->setAccessibleDescription(text);
  Fit();
}

void StatusArea::ShowStation(const StationStatus& status) {
  share_->Show(status);
  bool refused = false;
  if (status.sharing) {
    for (const DestinationStatus& destination : status.sharing->destinations) {
      // A single destination with refused frames is enough to show the button. Without sharing,
      // refused stays false and the button is hidden.
      refused |= destination.counts.refused > 0;
    }
  }
  retry_refused_->setVisible(refused);
}

void StatusArea::Fit() {
  // Both news lines show while either has something, so that one coming or
  // going does not move the other.
  const bool news = !reception_->text().isEmpty() || !limit_news_->text().isEmpty();
  reception_->setVisible(news);
  limit_news_->setVisible(news);
  updateGeometry();
  // False only when neither news line has text and the progress bar, the sharing indicator and the
  // next pass are all hidden.
  emit HasNewsChanged(news || !progress_->isHidden() || !share_->isHidden() ||
                      !next_pass_->isHidden());
}

QSize StatusArea::sizeHint() const {
  // Uses the real width once the area is shown with a width, and width_ otherwise. The width
  // reported stays width_, and only the height follows the layout. heightForWidth gives -1 when
  // the layout's height does not depend on width, and then the plain size hint's height is used.
  const int width = this->width() > 0 && isVisible() ? this->width() : width_;
  const int height = layout()->heightForWidth(width);
  return {width_, height >= 0 ? height : layout()->sizeHint().height()};
}

void StatusArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The lines wrap at the width given, which the hint could only guess.
  if (event->size().width() != event->oldSize().width()) updateGeometry();
}

}  // namespace zarvo
