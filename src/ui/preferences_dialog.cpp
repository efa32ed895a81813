/*
 * Builds the Preferences dialog: a list of page titles beside a stack of pages. Each page starts
 * from the given preferences and writes back only its own part. The snapshot and recorded-log
 * pages are defined here; the station and alert pages come from their own headers. On OK, each
 * page in turn is asked whether it is acceptable, and the first that is not is shown. Chosen then
 * applies every page's Store to a copy of the preferences given at construction.
 */
#include "ui/preferences_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/alerts_page.h"
#include "ui/station_page.h"

namespace zarvo {
namespace {

// Paths pass between QString and the settings' std::string in the local file-name encoding, both
// ways.
std::string ToLocal(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& accessible_name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(accessible_name);
  // Room for a path that can be read whole.
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 48);
  return edit;
}

// `edit` beside a Browse button that fills it with a chosen folder.
QHBoxLayout* WithBrowse(QLineEdit* edit, const QString& accessible_name) {
  auto* browse = new QPushButton(QStringLiteral("Browse…"));
  browse->setAccessibleName(accessible_name);
  QObject::connect(browse, &QPushButton::clicked, edit, [edit] {
    // The dialog opens at the typed folder, or at the placeholder default when the field is empty.
    // A cancelled dialog returns empty text and leaves the field as it was.
    const QString start = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    const QString folder = QFileDialog::getExistingDirectory(edit->window(), QString(), start);
    if (!folder.isEmpty()) edit->setText(folder);
  });
  auto* row = new QHBoxLayout;
  row->addWidget(edit);
  row->addWidget(browse);
  return row;
}

// The snapshot: its folder, the "S" button and the converter.
class SnapshotPage : public PreferencesPage {
 public:
  SnapshotPage(const Preferences& preferences, const QString& default_image_folder) {
    folder_ = MakeEdit(this, QStringLiteral("PrefImageFolder"), QStringLiteral("Snapshot folder"));
    folder_->setPlaceholderText(default_image_folder);
    if (preferences.conf.image_path) folder_->setText(FromLocal(*preferences.conf.image_path));

    show_button_ = new QCheckBox(QStringLiteral("Show the S button"), this);
    show_button_->setObjectName(QStringLiteral("PrefShowSnapshotButton"));
    show_button_->setAccessibleName(QStringLiteral("Show the snapshot button"));
    // An absent setting shows as checked.
    show_button_->setChecked(preferences.conf.show_screenshot_button.value_or(true));

    converter_ = new QComboBox(this);
    converter_->setObjectName(QStringLiteral("PrefConverter"));
    converter_->setAccessibleName(QStringLiteral("PNG converter"));
    converter_->addItems({QStringLiteral("nconvert, else the program's own writer"),
                          QStringLiteral("The program's own PNG writer"),
                          QStringLiteral("Another program (given the BMP and the PNG)")});
    program_ =
        MakeEdit(this, QStringLiteral("PrefConverterProgram"), QStringLiteral("Converter program"));
    const std::optional<std::string>& converter = preferences.conf.converter;
    // Setting to choice: no converter setting means nconvert, an empty one the program's own
    // writer, and any other text another program, whose text fills the Program field.
    converter_->setCurrentIndex(!converter ? kNconvert : converter->empty() ? kOwnWriter : kOther);
    if (converter) program_->setText(FromLocal(*converter));
    // Program is editable only for the third choice, both here and on every change below.
    program_->setEnabled(converter_->currentIndex() == kOther);
    connect(converter_, &QComboBox::currentIndexChanged, program_,
            [this](int choice) { program_->setEnabled(choice == kOther); });

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Save snapshots in:"),
                 WithBrowse(folder_, QStringLiteral("Choose the snapshot folder")));
    form->addRow(show_button_);
    form->addRow(QStringLiteral("PNG made by:"), converter_);
    form->addRow(QStringLiteral("Program:"), program_);
  }

  QString Title() const override { return QStringLiteral("Snapshots"); }

  void Store(Preferences& preferences) const override {
    ConfSettings& conf = preferences.conf;
    // Trimmed, so a field of only spaces counts as empty.
    QString folder = folder_->text().trimmed();
    // IMAGE_PATH is a prefix of the file name: a folder needs its separator.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // For example, "C:/shots" is stored as "C:/shots/"; an empty field leaves image_path unset.
    conf.image_path.reset();
    if (!folder.isEmpty()) conf.image_path = ToLocal(folder);
    // Always written, even when unchanged.
    conf.show_screenshot_button = show_button_->isChecked();
    // Inverse of the constructor's mapping: nconvert leaves converter unset, the own writer stores
    // empty text, and another program stores its path. Another program with an empty field also
    // leaves converter unset, which reads back as nconvert.
    conf.converter.reset();
    const QString program = program_->text().trimmed();
    if (converter_->currentIndex() == kOwnWriter) conf.converter = std::string();
    if (converter_->currentIndex() == kOther && !program.isEmpty()) {
      conf.converter = ToLocal(program);
    }
  }

 private:
  static constexpr int kNconvert = 0;
  static constexpr int kOwnWriter = 1;
  static constexpr int kOther = 2;

  QLineEdit* folder_;
  QCheckBox* show_button_;
  QComboBox* converter_;
  QLineEdit* program_;
};

// Live reception: where Listen records its logs.
class RecordedLogsPage : public PreferencesPage {
 public:
  explicit RecordedLogsPage(const Preferences& preferences) {
    folder_ = MakeEdit(this, QStringLiteral("PrefRecordFolder"),
                       QStringLiteral("Folder for recorded logs"));
    folder_->setText(preferences.record_folder);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Record logs in:"),
                 WithBrowse(folder_, QStringLiteral("Choose the folder for recorded logs")));
  }

  QString Title() const override { return QStringLiteral("Recorded logs"); }

  void Store(Preferences& preferences) const override {
    // Stored as typed, only trimmed; an empty field stores empty text.
    preferences.record_folder = folder_->text().trimmed();
  }

 private:
  QLineEdit* folder_;
};

}  // namespace

PreferencesDialog::PreferencesDialog(const Preferences& preferences,
                                     const QString& default_image_folder, const QString& saved_in,
                                     HttpClientMaker make_http_client, QWidget* parent,
                                     AlertTester send_test_alert)
    : QDialog(parent), initial_(preferences) {
  setObjectName(QStringLiteral("Preferences"));
  setWindowTitle(QStringLiteral("Preferences"));

  titles_ = new QListWidget;
  titles_->setObjectName(QStringLiteral("PrefPages"));
  titles_->setAccessibleName(QStringLiteral("Pages"));
  pages_ = new QStackedWidget;
  // Row n of the title list selects page n of the stack; AddPage keeps the two in step.
  connect(titles_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);

  AddPage(new SnapshotPage(preferences, default_image_folder));
  AddPage(new RecordedLogsPage(preferences));
  // The station and alert pages both start from the same station settings.
  AddPage(new StationPage(preferences.station, std::move(make_http_client)));
  AddPage(new AlertsPage(preferences.station, std::move(send_test_alert)));
  // The first page, Snapshots, is shown on opening.
  titles_->setCurrentRow(0);
  // Fixed to the widest title plus the frame and a small margin, so the pages take the rest of the
  // width.
  titles_->setFixedWidth(titles_->sizeHintForColumn(0) + 2 * titles_->frameWidth() + 8);

  auto* files = new QLabel(QStringLiteral("Saved in %1").arg(saved_in));
  files->setObjectName(QStringLiteral("PrefSavedIn"));
  files->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->setObjectName(QStringLiteral("PrefButtons"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* sides = new QHBoxLayout;
  sides->addWidget(titles_);
  sides->addWidget(pages_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sides);
  layout->addWidget(files);
  layout->addWidget(buttons);
}

void PreferencesDialog::AddPage(PreferencesPage* page) {
  titles_->addItem(page->Title());
  pages_->addWidget(page);
  // page_list_ keeps the same order as the titles and the stack, which accept relies on to show a
  // failing page by its index.
  page_list_.push_back(page);
}

void PreferencesDialog::accept() {
  // Pages are checked in order; the first that is not acceptable is brought up and the dialog
  // stays open.
  for (std::size_t n = 0; n < page_list_.size(); ++n) {
    if (!page_list_[n]->Acceptable()) {
      titles_->setCurrentRow(static_cast<int>(n));
      return;
    }
  }
  QDialog::accept();
}

Preferences PreferencesDialog::Chosen() const {
  Preferences chosen = initial_;
  // Pages store in the order they were added, each over the same copy.
  for (const PreferencesPage* page : page_list_) page->Store(chosen);
  return chosen;
}

}  // namespace zarvo
