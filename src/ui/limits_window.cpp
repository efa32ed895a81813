/*
 * Builds the modeless Limits window and fills it: a heading label over a three-column list, with
 * one row per LimitSummaryRow. The constructor lays out only empty widgets. Show replaces the
 * heading text and every row, so a caller passes the full list each time. ShowLimitsWindow hands
 * the single-instance handling to ShowTheOneWindow, using the caller's QPointer.
 */
#include "ui/limits_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/window_placement.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

// Column indexes in header order. kColumnCount is the count given to setColumnCount, so a new
// column goes before it.
enum Column { kChannelColumn, kShownColumn, kFramesColumn, kColumnCount };

}  // namespace

LimitsWindow::LimitsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("LimitsWindow"));
  setAccessibleName(QStringLiteral("Limits"));
  setWindowTitle(QStringLiteral("Limits"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25));

  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("LimitsHeading"));
  heading_->setAccessibleName(QStringLiteral("Limits file and frame"));
  heading_->setWordWrap(true);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("LimitsList"));
  list_->setAccessibleName(QStringLiteral("Channels out of limits"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setColumnCount(kColumnCount);
  list_->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("This frame"),
                          QStringLiteral("Frames out of limits")});
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(list_);
  resize(520, 260);
}

void LimitsWindow::Show(const QString& heading, const std::vector<LimitSummaryRow>& rows) {
  heading_->setText(heading);
  // Clearing first makes each Show a full replacement; an empty `rows` leaves only the header.
  list_->clear();
  for (const LimitSummaryRow& row : rows) {
    auto* item = new QTreeWidgetItem(list_);
    const std::string_view name = kChannels[row.channel].name;
    item->setText(kChannelColumn,
                  QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    item->setText(kShownColumn, QString::fromStdString(row.shown));
    item->setText(kFramesColumn, QString::fromStdString(row.frames));
    // Only the "This frame" cell is coloured, and only for states LimitBackground gives a colour.
    // The text colour is set together with the background.
    if (const std::optional<Rgb> background = LimitBackground(row.state)) {
      item->setBackground(kShownColumn, ToQColor(*background));
      item->setForeground(kShownColumn, ToQColor(kLimitText));
    }
  }
}

LimitsWindow* ShowLimitsWindow(QPointer<LimitsWindow>& instance, QWidget* parent) {
  return ShowTheOneWindow(instance, parent);
}

}  // namespace zarvo
