/*
 * Owns the LiveAlerts of the attached live session, and rebuilds it whenever the alert settings,
 * the callsign or the session change. Apply compares the given alerts and callsign with those last
 * applied, and rereads them only on a change. Restart builds LiveAlerts from the session, the
 * settings, the limits, the passes over the station, a sender, the clock and a callback. That
 * callback shows a desktop notice and emits Alerted. Notes from the sender's thread and clicks on
 * notices come back as signals. SendTest keeps its own sender in test_sender_, apart from the live
 * alerts.
 */
#include "commands/window_alerts.h"

#include <QFile>

#include "sky/orbit_sky.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

// The notification's heading: what happened, in a few words.
QString Summary(const AlertEvent& event) {
  // Each kind has its own heading. A value outside these cases falls through to an empty summary.
  switch (event.kind) {
    case AlertKind::kLimit:
      return QStringLiteral("Out of limits");
    case AlertKind::kAos:
      return QStringLiteral("A pass begins");
    case AlertKind::kLos:
      return QStringLiteral("A pass ends");
    case AlertKind::kMissedPass:
      return QStringLiteral("A pass was missed");
    case AlertKind::kSilence:
      return QStringLiteral("The station's source");
    case AlertKind::kSharing:
      return QStringLiteral("Sharing");
    case AlertKind::kTest:
      return QStringLiteral("Test alert");
  }
  return {};
}

// The passes over the station where the archive keeps elements and
// station.ini places the station; none otherwise, and the other alerts go on.
PassPrediction PassesOverTheStation(const CommandSeams& seams) {
  std::optional<OrbitSky> sky = QuietOrbitSky(seams.archive_path(), seams.station_settings_path());
  if (!sky) return {};
  // The sky goes into a shared_ptr, so every copy of the returned function keeps it alive.
  auto shared = std::make_shared<OrbitSky>(std::move(*sky));
  return [shared](UtcSeconds from, UtcSeconds to) { return shared->Passes(from, to); };
}

}  // namespace

WindowAlerts::WindowAlerts(const CommandSeams& seams, QObject* parent)
    : QObject(parent), seams_(seams) {}

WindowAlerts::~WindowAlerts() = default;

std::unique_ptr<AlertSender> WindowAlerts::MakeSender(const AlertSettings& settings) {
  // Told from the delivering thread, shown in the event loop; none after this goes.
  return std::make_unique<AlertSender>(
      settings, seams_.make_http_client, [this](const std::string& note) {
        // The note is captured by value, so its text outlives the delivering thread's string.
        QMetaObject::invokeMethod(
            this, [this, note] { emit Note(FromLocal(note)); }, Qt::QueuedConnection);
      });
}

void WindowAlerts::Apply(const StationSettings& station) {
  // The first call always applies. Later calls with the same alerts and callsign return without
  // rereading or restarting, so saving unchanged settings leaves LiveAlerts running.
  if (applied_ && station.alerts == given_ && station.callsign == callsign_) return;
  applied_ = true;
  given_ = station.alerts;
  callsign_ = station.callsign;
  AlertSettingsRead read = ReadAlertSettings(station);
  settings_ = std::move(read.settings);
  // Only the first problem is told.
  if (!read.problems.empty()) emit Note(FromLocal(read.problems.front()));
  Restart();
}

void WindowAlerts::SetLimits(const HealthLimits& limits) {
  limits_ = limits;
  // Limits change in place without a Restart, unlike settings and sessions.
  if (live_alerts_) live_alerts_->SetLimits(limits_);  // its calm spells go on
}

void WindowAlerts::Attach(LiveSession& session) {
  session_ = &session;
  Restart();
}

void WindowAlerts::Detach() {
  live_alerts_.reset();  // ends a delivery under way
  session_ = nullptr;
}

void WindowAlerts::Restart() {
  // The old LiveAlerts goes before the new one is built. Without a session, none is built, and
  // Attach later builds one with the settings already applied.
  live_alerts_.reset();
  if (session_ == nullptr) return;
  live_alerts_ = std::make_unique<LiveAlerts>(*session_, settings_, limits_,
                                              PassesOverTheStation(seams_),
                                              MakeSender(settings_), seams_.now,
                                              [this](const AlertEvent& event) {
                                                // settings_ is read when the event fires, so the
                                                // notice follows the settings current then.
                                                Notify(event, settings_);
                                                emit Alerted(event);
                                              });
}

void WindowAlerts::SharingChanged(const ShareStatus& status) {
  if (live_alerts_) live_alerts_->SharingChanged(status);
}

void WindowAlerts::Notify(const AlertEvent& event, const AlertSettings& settings) {
  // Without desktop in the settings, or without the seam, nothing is shown. The callers still emit
  // Alerted.
  if (!settings.desktop || !seams_.notify_desktop) return;
  seams_.notify_desktop(DesktopNotice{.summary = Summary(event),
                                      .body = QString::fromStdString(event.text),
                                      .critical = event.Critical()},
                        [this, event] { emit ShowRequested(event); });
}

void WindowAlerts::SendTest(const StationSettings& station) {
  AlertSettingsRead read = ReadAlertSettings(station);
  // Unlike Apply, every problem is told.
  for (const std::string& problem : read.problems) emit Note(FromLocal(problem));
  const AlertEvent event{
      .kind = AlertKind::kTest,
      .text = "a test alert from " +
              (station.callsign.empty() ? std::string("the station") : station.callsign),
      .utc = std::chrono::floor<std::chrono::seconds>(seams_.now()),
      .station = station.callsign,
      .limit = std::nullopt,
      .pass = std::nullopt,
      .ended = false,
  };
  // The test sender replaces any earlier one. It is built from `station` as passed, not from the
  // settings last applied, and Notify uses those same settings.
  test_sender_ = MakeSender(read.settings);
  test_sender_->SendAlways(event);
  Notify(event, read.settings);
  emit Alerted(event);
}

}  // namespace zarvo
