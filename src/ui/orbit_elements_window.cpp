/*
 * Runs the Orbital elements window over the archive the seams name. Refresh opens the archive to
 * read and rebuilds the table from its element sets. AddFromFile reads a chosen file, writes its
 * sets through a write opening, then refreshes. Fetch only starts the command-line program
 * detached and reports whether it started, so its results appear on a later Refresh. Every
 * outcome, errors included, ends in the status line.
 */
#include "ui/orbit_elements_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QVBoxLayout>
#include <filesystem>

#include "archive/orbit_store.h"
#include "sky/element_rows.h"
#include "sky/orbit_sky.h"

namespace zarvo {
namespace {

// Archive and file errors come back as local 8-bit text; decodeName turns them into a QString
// using the file-name encoding.
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

// The command-line program, which hands the fetch to the live program.
constexpr char kDecodeProgram[] = "zarvo-decode";

}  // namespace

OrbitElementsWindow::OrbitElementsWindow(const CommandSeams& seams, QWidget* parent)
    : QWidget(parent, Qt::Window), seams_(seams) {
  setObjectName(QStringLiteral("OrbitElementsWindow"));
  setWindowTitle(QStringLiteral("Orbital elements"));
  resize(640, 320);

  // Four columns, in the order Refresh fills them: name, catalogue number, epoch, age.
  table_ = new QTableWidget(0, 4);
  table_->setObjectName(QStringLiteral("OrbitElementsTable"));
  table_->setAccessibleName(QStringLiteral("Element sets kept"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Satellite"),
                                     QStringLiteral("Epoch (UTC)"), QStringLiteral("Age")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);

  add_ = new QPushButton(QStringLiteral("&Add from file…"));
  add_->setObjectName(QStringLiteral("OrbitElementsAdd"));
  add_->setAccessibleName(QStringLiteral("Add element sets from a file"));
  connect(add_, &QPushButton::clicked, this, &OrbitElementsWindow::AddFromFile);
  fetch_ = new QPushButton(QStringLiteral("&Fetch"));
  fetch_->setObjectName(QStringLiteral("OrbitElementsFetch"));
  fetch_->setAccessibleName(QStringLiteral("Fetch element sets from the address in station.ini"));
  connect(fetch_, &QPushButton::clicked, this, &OrbitElementsWindow::Fetch);
  refresh_ = new QPushButton(QStringLiteral("&Refresh"));
  refresh_->setObjectName(QStringLiteral("OrbitElementsRefresh"));
  refresh_->setAccessibleName(QStringLiteral("Read the element sets kept again"));
  // A manual Refresh also emits ElementsChanged, so listeners reread sets a background Fetch may
  // have kept.
  connect(refresh_, &QPushButton::clicked, this, [this] {
    Refresh();
    emit ElementsChanged();
  });

  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("OrbitElementsStatus"));
  status_->setAccessibleName(QStringLiteral("Status line"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(fetch_);
  buttons->addStretch();
  buttons->addWidget(refresh_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  layout->addWidget(status_);
  // Fills the table once when the window opens.
  Refresh();
}

void OrbitElementsWindow::Refresh() {
  // Emptied first, so every early return below leaves an empty table beside its status.
  table_->setRowCount(0);
  const std::string path = seams_.archive_path();
  // The error_code overload keeps a failed check from throwing; such a failure is treated as no
  // archive.
  std::error_code missing;
  if (path.empty() || !std::filesystem::exists(path, missing)) {
    ShowStatus(QStringLiteral("The archive keeps no element sets yet."));
    return;
  }
  // Read access only; the opening is released when Refresh returns.
  ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kRead);
  if (opening.error) {
    ShowStatus(FromLocal(opening.error->Message()));
    return;
  }
  const auto sets = OrbitStore(*opening.archive).ElementSets();
  if (sets.error) {
    ShowStatus(FromLocal(sets.error->Message()));
    return;
  }
  // One "now" for all rows, floored to whole seconds, so every age is measured from the same
  // instant.
  const UtcSeconds now = std::chrono::floor<std::chrono::seconds>(seams_.now());
  // Epoch and age texts use the user's locale decimal point.
  const std::string decimal_separator = QLocale().decimalPoint().toStdString();
  table_->setRowCount(static_cast<int>(sets.value.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const ElementSetRow texts =
        ElementSetRowOf(sets.value[static_cast<std::size_t>(row)], now, decimal_separator);
    int column = 0;
    for (const std::string* text :
         {&texts.name, &texts.catalogue_number, &texts.epoch, &texts.age}) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*text));
      // An old set gets the tooltip on all four cells, so hovering anywhere on its row shows it.
      if (texts.old) {
        item->setToolTip(
            QStringLiteral("More than 14 days from its epoch: positions may be off by kilometres"));
      }
      table_->setItem(row, column++, item);
    }
  }
  table_->resizeColumnsToContents();
  // An archive that opens but holds no sets gets the same message as a missing archive.
  ShowStatus(sets.value.empty() ? QStringLiteral("The archive keeps no element sets yet.")
                                : QStringLiteral("%1 element sets kept").arg(sets.value.size()));
}

void OrbitElementsWindow::AddFromFile() {
  const std::optional<QString> file = seams_.choose_elements_file();
  // No file chosen: nothing changes, status included.
  if (!file) return;
  const ElementSetsRead read = ReadElementFile(QFile::encodeName(*file).toStdString());
  if (read.error) {
    ShowStatus(*file + QStringLiteral(": ") + FromLocal(*read.error));
    return;
  }
  // Sets are read and converted before the archive is opened for writing; a file error returns
  // before the archive is touched.
  std::vector<StoredElementSet> stored;
  for (const ElementSet& set : read.sets) stored.push_back(ToStored(set));
  ArchiveOpening opening = Archive::Open(seams_.archive_path(), ArchiveAccess::kWrite);
  if (opening.error) {
    ShowStatus(FromLocal(opening.error->Message()));
    return;
  }
  // The add is stamped with the current time floored to seconds. added.value is the count of sets
  // new to the archive, used in the status below.
  const auto added =
      OrbitStore(*opening.archive)
          .AddElementSets(stored, std::chrono::floor<std::chrono::seconds>(seams_.now()));
  if (added.error) {
    ShowStatus(FromLocal(added.error->Message()));
    return;
  }
  // The write opening is released before Refresh opens the archive again to read it.
  opening.archive.reset();
  Refresh();
  // Set after Refresh, replacing its count with what this file gave, e.g. "5 element sets read, 2
  // new".
  ShowStatus(QStringLiteral("%1: %2 element sets read, %3 new")
                 .arg(*file)
                 .arg(read.sets.size())
                 .arg(added.value));
  emit ElementsChanged();
}

void OrbitElementsWindow::Fetch() {
  // Runs `zarvo-decode orbit update` with the same archive and station.ini paths this window uses.
  const QStringList arguments{
      QStringLiteral("orbit"),     QStringLiteral("update"),
      QStringLiteral("--archive"), FromLocal(seams_.archive_path()),
      QStringLiteral("--config"),  FromLocal(seams_.station_settings_path())};
  // An unset start_detached seam counts as failing to start. Success means only that the program
  // was launched, not that the fetch worked.
  ShowStatus(seams_.start_detached &&
                     seams_.start_detached(QString::fromLatin1(kDecodeProgram), arguments)
                 ? QStringLiteral("Fetching the element sets at elements_url of station.ini; "
                                  "Refresh shows what was kept.")
                 : QStringLiteral("%1 could not be started to fetch the element sets.")
                       .arg(QString::fromLatin1(kDecodeProgram)));
}

void OrbitElementsWindow::ShowStatus(const QString& text) {
  status_->setText(text);
  // The accessible description mirrors the visible text.
  status_->setAccessibleDescription(text);
}

}  // namespace zarvo
