/*
 * Keeps a bounded list of the alerts, newest first, in a window of its own. A deque of the events
 * mirrors the list widget's rows, so a row number indexes its event. Add puts each event at the
 * top of both and trims the oldest past kKeptAlerts. Activating or clicking a row emits
 * AlertChosen with that row's event.
 */
#include "ui/alerts_window.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "decoder/utc_time.h"
#include "ui/window_style.h"

namespace zarvo {

AlertsWindow::AlertsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("AlertsWindow"));
  setAccessibleName(QStringLiteral("Alerts"));
  setWindowTitle(QStringLiteral("Alerts"));
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25));

  auto* heading = new QLabel(
      QStringLiteral("The last alerts while listening, newest first. Click one to see its frame "
                     "and channel."),
      this);
  heading->setWordWrap(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("AlertList"));
  list_->setAccessibleName(QStringLiteral("Last alerts"));
  heading->setBuddy(list_);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // Row n is events_[n] because both are added at the front and trimmed at the back together.
    emit AlertChosen(events_[static_cast<std::size_t>(list_->row(item))]);
  });
  // A single click is routed into itemActivated, so both gestures share one handler.
  connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(list_);
  resize(560, 300);
}

void AlertsWindow::Add(const AlertEvent& event) {
  events_.push_front(event);
  list_->insertItem(0, QStringLiteral("%1 UTC  %2")
                           .arg(QString::fromStdString(UtcStampText(event.utc)),
                                QString::fromStdString(event.text)));
  if (events_.size() > kKeptAlerts) {
    events_.pop_back();
    // takeItem hands the row back without deleting it. With kKeptAlerts at 200, the 201st event
    // drops the oldest from both.
    delete list_->takeItem(list_->count() - 1);
  }
}

}  // namespace zarvo
