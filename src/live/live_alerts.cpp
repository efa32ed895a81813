/*
 * Builds one session's alert sources and sends their events on. Limit changes come through the
 * observer the constructor sets on the session. A one-second timer runs Poll for silence and pass
 * events, and sharing events come in through SharingChanged. Every event goes through Tell, which
 * drops the kinds the settings do not want and hands the rest to the callback, then to the sender.
 * The destructor clears the observer because it captures this object.
 */
#include "live/live_alerts.h"

namespace zarvo {
namespace {

// The silence alert's words for the session's source.
std::string QuietText(const LiveSession& session) {
  // A TNC's silence is a lost connection, while a followed log's is a file that stops growing, so
  // the words follow the source kind.
  return session.ReceivesFromTnc() ? "no connection to the TNC " + session.Address()
                                   : session.Address() + " unchanged";
}
std::string BackText(const LiveSession& session) {
  return session.ReceivesFromTnc() ? "the TNC " + session.Address() + " is connected again"
                                   : session.Address() + " grows again";
}

}  // namespace

LiveAlerts::LiveAlerts(LiveSession& session, const AlertSettings& settings,
                       const HealthLimits& limits, PassPrediction predict,
                       std::unique_ptr<AlertSender> sender, Clock clock, AlertCallback on_alert,
                       QObject* parent)
    : QObject(parent),
      session_(session),
      settings_(settings),
      clock_(std::move(clock)),
      sender_(std::move(sender)),
      on_alert_(std::move(on_alert)),
      limit_alerts_(limits, settings.station),
      silence_alerts_(settings.silence, settings.station, QuietText(session), BackText(session)),
      sharing_alerts_(settings.station) {
  // Pass alerts exist only when a prediction was given; without one, pass_alerts_ stays empty and
  // Poll skips it.
  if (predict) {
    pass_alerts_.emplace(std::move(predict),
                         PassAlerts::Settings{.aos_lead = settings.aos_lead,
                                              .min_elevation_deg = settings.min_elevation_deg,
                                              .station = settings.station},
                         Now());
  }
  session_.SetLimitChangeObserver([this](const LimitChange& change, int frame_number,
                                         UtcSeconds received, const std::string& text) {
    if (auto event = limit_alerts_.Of(change, received, text)) {
      // The frame's number comes from the observer's argument and is set on the event after Of
      // builds it.
      event->limit->frame_number = frame_number;
      Tell(*event);
    }
  });
  connect(&poll_timer_, &QTimer::timeout, this, &LiveAlerts::Poll);
  poll_timer_.start(1000);
}

// The observer captures this object, so it is cleared before the session can call into an object
// being destroyed.
LiveAlerts::~LiveAlerts() { session_.SetLimitChangeObserver({}); }

UtcSeconds LiveAlerts::Now() const { return std::chrono::floor<std::chrono::seconds>(clock_()); }

void LiveAlerts::Tell(const AlertEvent& event) {
  if (!settings_.Wants(event.kind)) return;
  if (on_alert_) on_alert_(event);
  if (sender_) sender_->Send(event);
}

void LiveAlerts::SharingChanged(const ShareStatus& status) {
  for (const AlertEvent& event : sharing_alerts_.Of(status, Now())) Tell(event);
}

void LiveAlerts::Poll() {
  const UtcSeconds now = Now();
  if (session_.Active()) {
    if (auto event = silence_alerts_.Poll(now, session_.QuietSince())) Tell(*event);
  }
  if (pass_alerts_) {
    if (const auto arrival = session_.LastArrival()) {
      pass_alerts_->FrameReceived(std::chrono::floor<std::chrono::seconds>(*arrival));
    }
    for (const AlertEvent& event : pass_alerts_->Poll(now)) Tell(event);
  }
}

}  // namespace zarvo
