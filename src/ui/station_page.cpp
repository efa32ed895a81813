/*
 * Builds the "Station and sharing" page from StationSettings, with the station fields, a SiDS
 * group, an InfluxDB group, a problems note and a "Test connection" button. Shown() reads the
 * fields back over the settings the page opened with, so Store and Acceptable both work from what
 * is on screen. "Test connection" makes a client with make_client_ and runs CheckConnections on a
 * QThread. ShowChecks runs on the thread's finished signal, joins the thread, drops the client and
 * lists what was found. The destructor aborts a running test and waits for it, so the thread does
 * not outlive the page.
 */
#include "ui/station_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QVBoxLayout>

#include "ui/optional_number_edit.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

// Red for the list of sharing problems that keeps OK from closing the dialog.
const QColor kProblemText(192, 0, 0);

// Every text field loses its surrounding blanks before it is stored or checked, so "  N0CALL " is
// saved as "N0CALL".
std::string Trimmed(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

// The object name and accessible name let each field be found and announced, and the page, as
// parent, owns the edit.
QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& label,
                    const std::string& text) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(name);
  edit->setAccessibleName(label);
  return edit;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& label, bool checked) {
  auto* box = new QCheckBox(label, parent);
  box->setObjectName(name);
  box->setAccessibleName(label);
  box->setChecked(checked);
  return box;
}

// Latitude and longitude both go through MakeOptionalNumberEdit with 3 as its last argument, so
// the two are built alike.
QLineEdit* MakeDegreesEdit(QWidget* parent, const QString& name, const QString& label,
                           std::optional<double> degrees) {
  return MakeOptionalNumberEdit(parent, name, label, degrees, 3);
}

// Notes are plain text, wrapped and selectable, so a long problem or check result can be read
// whole and copied.
QLabel* MakeNote(QWidget* parent, const QString& name) {
  auto* note = new QLabel(parent);
  note->setObjectName(name);
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return note;
}

// Puts one sentence on each line behind a bullet, so {"a", "b"} gives "• a\n• b". An empty list
// gives an empty string.
QString Listed(const std::vector<std::string>& sentences) {
  QStringList lines;
  for (const std::string& sentence : sentences) {
    lines << QStringLiteral("• ") + QString::fromStdString(sentence);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

StationPage::StationPage(const StationSettings& settings, HttpClientMaker make_client)
    : make_client_(std::move(make_client)), opened_(settings) {
  callsign_ =
      MakeEdit(this, QStringLiteral("PrefCallsign"), QStringLiteral("Callsign"), settings.callsign);
  callsign_->setPlaceholderText(QStringLiteral("the station's amateur callsign: N0CALL"));
  latitude_ = MakeDegreesEdit(this, QStringLiteral("PrefLatitude"), QStringLiteral("Latitude"),
                              settings.latitude);
  latitude_->setPlaceholderText(QStringLiteral("degrees, north positive"));
  longitude_ = MakeDegreesEdit(this, QStringLiteral("PrefLongitude"), QStringLiteral("Longitude"),
                               settings.longitude);
  longitude_->setPlaceholderText(QStringLiteral("degrees, east positive"));
  locator_ =
      MakeEdit(this, QStringLiteral("PrefLocator"), QStringLiteral("Locator"), settings.locator);
  locator_->setPlaceholderText(QStringLiteral("used without latitude and longitude: JN49fr"));

  sids_enabled_ = MakeCheckBox(this, QStringLiteral("PrefSidsEnabled"),
                               QStringLiteral("Share frames with SiDS"), settings.sids.enabled);
  sids_url_ =
      MakeEdit(this, QStringLiteral("PrefSidsUrl"), QStringLiteral("SiDS URL"), settings.sids.url);
  sids_url_->setPlaceholderText(QStringLiteral("https://… as the telemetry network gives it"));
  sids_url_->setToolTip(QStringLiteral(
      "The address the SiDS telemetry network takes frames at, as its operators publish it "
      "for this satellite: an http:// or https:// address, without a user or password."));
  norad_id_ = MakeEdit(this, QStringLiteral("PrefNoradId"), QStringLiteral("NORAD ID"),
                       settings.sids.norad_id);
  norad_id_->setPlaceholderText(QStringLiteral("the satellite's catalogue number: 99913"));
  norad_id_->setToolTip(QStringLiteral(
      "The satellite's number in the public satellite catalogue, digits only. The telemetry "
      "network and every orbital-element service list the satellite under it; the first line "
      "of its orbital elements holds it after the 1."));

  influx_enabled_ =
      MakeCheckBox(this, QStringLiteral("PrefInfluxEnabled"),
                   QStringLiteral("Share frames with InfluxDB"), settings.influx.enabled);
  influx_url_ = MakeEdit(this, QStringLiteral("PrefInfluxUrl"), QStringLiteral("InfluxDB URL"),
                         settings.influx.url);
  influx_url_->setPlaceholderText(QStringLiteral("http://127.0.0.1:8086"));
  influx_url_->setToolTip(QStringLiteral(
      "The InfluxDB 1.x server's address: http://host:8086 for a server on its usual port."));
  database_ = MakeEdit(this, QStringLiteral("PrefInfluxDatabase"), QStringLiteral("Database"),
                       settings.influx.database);
  database_->setPlaceholderText(QStringLiteral("made by CREATE DATABASE on the server: zarvo"));
  user_ = MakeEdit(this, QStringLiteral("PrefInfluxUser"), QStringLiteral("User"),
                   settings.influx.user);
  user_->setPlaceholderText(QStringLiteral("empty for a server that asks for none"));
  password_ = MakeEdit(this, QStringLiteral("PrefInfluxPassword"), QStringLiteral("Password"),
                       settings.influx.password);
  password_->setPlaceholderText(QStringLiteral("the user's, kept readable by you alone"));
  // Password echo mode only masks what is drawn, and Shown still reads the real text.
  password_->setEchoMode(QLineEdit::Password);

  problems_ = MakeNote(this, QStringLiteral("PrefStationProblems"));
  SetTextColor(*problems_, kProblemText);
  problems_->hide();
  test_ = new QPushButton(QStringLiteral("Test connection"), this);
  test_->setObjectName(QStringLiteral("PrefTestConnection"));
  test_->setAccessibleName(QStringLiteral("Test connection"));
  // Without a client maker the button starts disabled. Only ShowChecks enables it again, and
  // ShowChecks runs only after a test.
  test_->setEnabled(static_cast<bool>(make_client_));
  // A click starts TestConnections, and the page is the receiver, so the connection ends with the
  // page.
  connect(test_, &QPushButton::clicked, this, &StationPage::TestConnections);
  checks_text_ = MakeNote(this, QStringLiteral("PrefConnectionChecks"));

  auto* station = new QFormLayout;
  station->addRow(QStringLiteral("Callsign:"), callsign_);
  station->addRow(QStringLiteral("Latitude:"), latitude_);
  station->addRow(QStringLiteral("Longitude:"), longitude_);
  station->addRow(QStringLiteral("Locator:"), locator_);

  auto* sids = new QGroupBox(QStringLiteral("SiDS telemetry network"), this);
  auto* sids_form = new QFormLayout(sids);
  sids_form->addRow(sids_enabled_);
  sids_form->addRow(QStringLiteral("SiDS URL:"), sids_url_);
  sids_form->addRow(QStringLiteral("NORAD ID:"), norad_id_);

  auto* influx = new QGroupBox(QStringLiteral("InfluxDB database"), this);
  auto* influx_form = new QFormLayout(influx);
  influx_form->addRow(influx_enabled_);
  influx_form->addRow(QStringLiteral("InfluxDB URL:"), influx_url_);
  influx_form->addRow(QStringLiteral("Database:"), database_);
  influx_form->addRow(QStringLiteral("User:"), user_);
  influx_form->addRow(QStringLiteral("Password:"), password_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(station);
  layout->addWidget(sids);
  layout->addWidget(influx);
  layout->addWidget(problems_);
  layout->addWidget(test_, 0, Qt::AlignLeft);
  layout->addWidget(checks_text_);
  // The stretch keeps the rows at the top when the page is taller than its contents.
  layout->addStretch();
}

// A running thread holds a raw pointer to client_'s client and writes checks_. Aborting the client
// and then waiting keeps both alive until the thread has ended. test_thread_ is null when no test
// is running.
StationPage::~StationPage() {
  if (!test_thread_) return;
  client_->Abort();
  test_thread_->wait();
}

StationSettings StationPage::Shown() const {
  // Starting from opened_ keeps every setting the page has no field for. Each field shown then
  // overwrites only its own member.
  StationSettings settings = opened_;
  settings.callsign = Trimmed(callsign_);
  settings.latitude = OptionalNumber(latitude_);
  settings.longitude = OptionalNumber(longitude_);
  settings.locator = Trimmed(locator_);
  // Braced initialisation fills the sids and influx members in their declared order.
  settings.sids = {sids_enabled_->isChecked(), Trimmed(sids_url_), Trimmed(norad_id_)};
  settings.influx = {influx_enabled_->isChecked(), Trimmed(influx_url_), Trimmed(database_),
                     Trimmed(user_), Trimmed(password_)};
  return settings;
}

void StationPage::Store(Preferences& preferences) const { preferences.station = Shown(); }

bool StationPage::Acceptable() {
  // Checks the settings on screen, not the stored ones, so a problem typed since opening stops OK.
  // The note lists each problem and is hidden when there are none.
  const std::vector<std::string> problems = SharingProblems(Shown());
  problems_->setText(Listed(problems));
  problems_->setVisible(!problems.empty());
  return problems.empty();
}

void StationPage::TestConnections() {
  // Disabling the button first keeps one test at a time, since client_, test_thread_ and checks_
  // hold a single test.
  test_->setEnabled(false);
  checks_text_->setText(QStringLiteral("Asking the servers…"));
  client_ = make_client_();
  // The lambda captures a copy of the settings, taken here on the GUI thread, and a raw client
  // pointer, so the worker never touches a widget. client_ keeps the client alive until
  // ShowChecks.
  test_thread_.reset(QThread::create([this, settings = Shown(), client = client_.get()] {
    // checks_ is written here on the worker thread and read only in ShowChecks, after finished.
    checks_ = CheckConnections(settings, *client);
  }));
  // The page lives in the GUI thread, so finished, emitted from the worker, reaches ShowChecks as
  // a queued call there.
  connect(test_thread_.get(), &QThread::finished, this, &StationPage::ShowChecks);
  test_thread_->start();
}

void StationPage::ShowChecks() {
  // finished is emitted just before the thread stops, so waiting makes sure it has ended before
  // the thread object and its client are destroyed.
  test_thread_->wait();
  test_thread_.reset();
  // The client is dropped only after the thread has ended, because the thread used it through a
  // raw pointer.
  client_.reset();
  std::vector<std::string> texts;
  // Only each check's text is shown, one bulleted line per check.
  for (const ConnectionCheck& check : checks_) texts.push_back(check.text);
  checks_text_->setText(Listed(texts));
  test_->setEnabled(true);
}

}  // namespace zarvo
