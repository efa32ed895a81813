/*
 * Builds the Alerts preferences page from the station settings and turns its controls back into an
 * [alerts] section. The constructor sets one check box per alert kind from ReadAlertSettings and
 * sets the other controls from the raw settings, keeping a copy of the settings as opened. Shown()
 * reads the controls over that copy. Store and the test button both use Shown(); the test button
 * sends it with the rest of the opened settings around it. The web hook's host label follows every
 * edit of its text.
 */
#include "ui/alerts_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "alerts/alert_settings.h"
#include "ui/optional_number_edit.h"

namespace zarvo {
namespace {

// The check box caption and object name of one alert kind.
struct EventChoice {
  const char* label;
  const char* name;
};
// In the order of kAlertKinds.
constexpr EventChoice kEventChoices[] = {
    {"A channel changes state (limit)", "PrefAlertLimit"},
    {"A pass begins (aos)", "PrefAlertAos"},
    {"A pass ends (los)", "PrefAlertLos"},
    {"A pass ended unheard (missed_pass)", "PrefAlertMissedPass"},
    {"The source is silent (silence)", "PrefAlertSilence"},
    {"A destination pauses or refuses (sharing)", "PrefAlertSharing"},
};
// Both arrays are indexed by the same n, so a kind added to one without the other would pair
// captions with the wrong kinds.
static_assert(std::size(kEventChoices) == std::size(kAlertKinds));

// A line edit filled with the settings' text, with its object name and accessible name set.
QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& label,
                    const std::string& text) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(name);
  edit->setAccessibleName(label);
  return edit;
}

// Spaces around a field's text are dropped both before its host is shown and before it is stored.
std::string Trimmed(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

}  // namespace

AlertsPage::AlertsPage(const StationSettings& settings, AlertTester send_test)
    : send_test_(std::move(send_test)), opened_(settings) {
  const StationSettings::Alerts& alerts = settings.alerts;
  // The event boxes start from the parsed settings, not from the events text, so they show the
  // events as they are read.
  const AlertSettings read = ReadAlertSettings(settings).settings;
  auto* events = new QGroupBox(QStringLiteral("Tell of"), this);
  auto* events_layout = new QVBoxLayout(events);
  for (std::size_t n = 0; n < std::size(kAlertKinds); ++n) {
    events_[n] = new QCheckBox(QString::fromUtf8(kEventChoices[n].label), events);
    events_[n]->setObjectName(QString::fromLatin1(kEventChoices[n].name));
    events_[n]->setAccessibleName(events_[n]->text());
    events_[n]->setChecked(read.Wants(kAlertKinds[n]));
    events_layout->addWidget(events_[n]);
  }

  desktop_ = new QCheckBox(QStringLiteral("Notify on the desktop"), this);
  desktop_->setObjectName(QStringLiteral("PrefAlertDesktop"));
  desktop_->setAccessibleName(desktop_->text());
  desktop_->setChecked(alerts.desktop);
  command_ = MakeEdit(this, QStringLiteral("PrefAlertCommand"), QStringLiteral("Alert command"),
                      alerts.command);
  command_->setPlaceholderText(QStringLiteral("/home/me/bin/on-alert: one program, no arguments"));
  command_->setToolTip(QStringLiteral(
      "Started without a shell for each alert, the event in its environment (ZARVO_EVENT, "
      "ZARVO_TEXT, ZARVO_UTC, …); ended after 30 s."));
  webhook_ = MakeEdit(this, QStringLiteral("PrefAlertWebhook"), QStringLiteral("Alert web hook"),
                      alerts.webhook);
  webhook_->setEchoMode(QLineEdit::Password);  // it may hold a token
  webhook_->setPlaceholderText(QStringLiteral("https://…: one JSON object is posted per alert"));
  webhook_host_ = new QLabel(this);
  webhook_host_->setObjectName(QStringLiteral("PrefAlertWebhookHost"));
  // The host label is refreshed on every change of the text, and once now for the opened value.
  connect(webhook_, &QLineEdit::textChanged, this, [this] { ShowWebhookHost(); });
  ShowWebhookHost();

  aos_lead_ =
      MakeOptionalNumberEdit(this, QStringLiteral("PrefAlertAosLead"),
                             QStringLiteral("Minutes before a pass"), alerts.aos_lead_minutes, 5);
  aos_lead_->setPlaceholderText(QStringLiteral("0: at its beginning"));
  min_elevation_ = MakeOptionalNumberEdit(this, QStringLiteral("PrefAlertMinElevation"),
                                          QStringLiteral("Lowest pass that counts as missed"),
                                          alerts.min_elevation, 2);
  min_elevation_->setPlaceholderText(QStringLiteral("10 degrees"));
  silence_ =
      MakeOptionalNumberEdit(this, QStringLiteral("PrefAlertSilence"),
                             QStringLiteral("Minutes of silence"), alerts.silence_minutes, 5);
  silence_->setPlaceholderText(QStringLiteral("30"));

  auto* test = new QPushButton(QStringLiteral("Send a test alert"), this);
  test->setObjectName(QStringLiteral("PrefAlertTest"));
  test->setAccessibleName(test->text());
  // The click handler calls send_test_ without checking it, so without a tester the button stays
  // disabled.
  test->setEnabled(static_cast<bool>(send_test_));
  test_note_ = new QLabel(this);
  test_note_->setObjectName(QStringLiteral("PrefAlertTestNote"));
  test_note_->setWordWrap(true);
  connect(test, &QPushButton::clicked, this, [this] {
    // The test uses the settings as opened with only the alerts replaced, so edits not yet stored
    // on other pages do not go with it.
    StationSettings shown = opened_;
    shown.alerts = Shown();
    send_test_(shown);
    // The note is set as soon as the settings are handed over; it does not wait for the outcome.
    test_note_->setText(
        QStringLiteral("A test alert is on its way; the status line tells when a way fails."));
  });

  auto* ways = new QFormLayout;
  ways->addRow(desktop_);
  ways->addRow(QStringLiteral("Command:"), command_);
  ways->addRow(QStringLiteral("Web hook:"), webhook_);
  ways->addRow(QString(), webhook_host_);
  ways->addRow(QStringLiteral("Minutes before a pass:"), aos_lead_);
  ways->addRow(QStringLiteral("Missed passes from (°):"), min_elevation_);
  ways->addRow(QStringLiteral("Silence after (min):"), silence_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(events);
  layout->addLayout(ways);
  layout->addWidget(test, 0, Qt::AlignLeft);
  layout->addWidget(test_note_);
  layout->addStretch();
}

void AlertsPage::ShowWebhookHost() {
  // When UrlHost yields nothing, the label is cleared rather than showing "posts to" with no host.
  const std::string host = UrlHost(Trimmed(webhook_));
  webhook_host_->setText(
      host.empty() ? QString() : QStringLiteral("posts to %1").arg(QString::fromStdString(host)));
}

StationSettings::Alerts AlertsPage::Shown() const {
  StationSettings::Alerts alerts = opened_.alerts;
  // The events as the file words them while the same are chosen, so that an
  // untouched page is no change.
  const AlertSettings opened = ReadAlertSettings(opened_).settings;
  // `same` stays true only while every box matches the opened settings. For example, if aos and
  // los were wanted and only aos is left ticked, `same` turns false and events becomes aos's name
  // alone.
  bool same = true;
  std::string events;
  for (std::size_t n = 0; n < std::size(kAlertKinds); ++n) {
    same &= events_[n]->isChecked() == opened.Wants(kAlertKinds[n]);
    // An unticked kind still counts toward `same` before it is skipped.
    if (!events_[n]->isChecked()) continue;
    // Names are joined with ", " in the order of kAlertKinds.
    if (!events.empty()) events += ", ";
    events += AlertKindName(kAlertKinds[n]);
  }
  // A page with every box unticked stores an empty events text.
  if (!same) alerts.events = events;
  alerts.desktop = desktop_->isChecked();
  alerts.command = Trimmed(command_);
  alerts.webhook = Trimmed(webhook_);
  alerts.aos_lead_minutes = OptionalNumber(aos_lead_);
  alerts.min_elevation = OptionalNumber(min_elevation_);
  alerts.silence_minutes = OptionalNumber(silence_);
  return alerts;
}

// Only the alerts of the station preferences are written; every other field is left as it was.
void AlertsPage::Store(Preferences& preferences) const { preferences.station.alerts = Shown(); }

}  // namespace zarvo
