/*
 * A status-area progress bar with a Cancel button. It starts hidden, appears on the first Show and
 * hides on Finish, and it emits VisibilityChanged only when it actually switches. Cancel is
 * polled: a click sets a flag read through CancelClicked and disables the button until Finish
 * clears both.
 */
#include "ui/load_progress_bar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace zarvo {
namespace {

// Bar resolution: progress runs over 0 to 1000 steps.
constexpr int kSteps = 1000;

}  // namespace

LoadProgressBar::LoadProgressBar(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), cancel_(new QPushButton(tr("Cancel"), this)) {
  setObjectName(QStringLiteral("LoadProgress"));
  bar_->setObjectName(QStringLiteral("LoadProgressBar"));
  bar_->setAccessibleName(QStringLiteral("Load progress"));
  bar_->setRange(0, kSteps);
  cancel_->setObjectName(QStringLiteral("LoadCancel"));
  cancel_->setAccessibleName(QStringLiteral("Cancel the load"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  layout->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    cancel_clicked_ = true;
    cancel_->setEnabled(false);
  });
  hide();
}

void LoadProgressBar::Show(int log, int logs, double log_fraction) {
  // Whole logs done plus the clamped share of the current one, over all logs. For example, log 2
  // of 4 at 0.5 gives (1 + 0.5) / 4 = 0.375, a bar value of 375. max keeps a logs of zero from
  // dividing by zero.
  const double done = (log - 1 + std::clamp(log_fraction, 0.0, 1.0)) / std::max(logs, 1);
  bar_->setValue(static_cast<int>(done * kSteps));
  bar_->setFormat(logs > 1 ? tr("log %1 of %2").arg(log).arg(logs) : QStringLiteral("%p%"));
  // Already shown: only the value and format change, so no second VisibilityChanged is sent.
  if (!isHidden()) return;
  show();
  emit VisibilityChanged();
}

void LoadProgressBar::Finish() {
  cancel_clicked_ = false;
  cancel_->setEnabled(true);
  if (isHidden()) return;
  hide();
  emit VisibilityChanged();
}

}  // namespace zarvo
