/*
 * Runs live reception for the window: a LiveSession reads from a TNC over serial or TCP, or
 * follows a growing log, and its signals drive the view. Begin first stops any session, wires the
 * new one's signals, hands it the limits and the station's archive, and starts it; only a session
 * that started gets alerts, the one-second tick and ActiveChanged(true). Kept frames reach the
 * view in batches through a zero-delay timer, and staleness is checked on every feed and tick.
 * When a station is given, each restart points the session at its archive again and its status
 * joins the reception line.
 */
#include "commands/live_command.h"

#include <QFile>
#include <QTimer>
#include <utility>

#include "decoder/kiss_recorder.h"

namespace zarvo {
namespace {

std::string Local(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

LiveCommand::LiveCommand(LiveView& view, LogLoader& loader, LoadedFiles& files,
                         const CommandSeams& seams, StationHost* station, QObject* parent)
    : QObject(parent),
      view_(view),
      loader_(loader),
      files_(files),
      seams_(seams),
      station_(station),
      tick_(new QTimer(this)) {
  // Seconds are the finest the status tells; a tick a second costs nothing.
  tick_->setInterval(1000);
  connect(tick_, &QTimer::timeout, this, &LiveCommand::Tick);
  if (station_ != nullptr) {
    // A restarted station may keep its frames in another archive, or in none; the running session
    // is pointed at whichever it now has.
    connect(station_, &StationHost::Restarted, this, &LiveCommand::HandFramesToStation);
    connect(station_, &StationHost::StatusChanged, this, &LiveCommand::ShowLiveStatus);
  }
}

void LiveCommand::HandFramesToStation() {
  if (!session_) return;
  // No station, or no current one, gives a null archive, so the session's frames go to no archive.
  Station* station = station_ != nullptr ? station_->Current() : nullptr;
  session_->ArchiveInto(station != nullptr ? station->LiveArchive() : nullptr);
}

LiveCommand::~LiveCommand() {
  if (alerts_) alerts_->Detach();  // before the session goes
}

void LiveCommand::SetAlerts(WindowAlerts* alerts) {
  alerts_ = alerts;
  if (alerts_) alerts_->SetLimits(limits_);
}

void LiveCommand::MenuFileListen() {
  if (const std::optional<ListenRequest> request = seams_.choose_tnc()) Listen(*request);
}

// For serial the address joins device and speed with a colon: speed 9600 appends ":9600" to the
// device.
void LiveCommand::Listen(const ListenRequest& request) {
  // A log per UTC day, as a station records them.
  Begin(LiveSource{
      .kind = request.serial ? LiveSource::Kind::kSerial : LiveSource::Kind::kTcp,
      .address = request.serial ? Local(request.serial_device +
                                        QStringLiteral(":%1").arg(request.serial_speed))
                                : Local(request.tcp_address),
      .record_path = {},
      .record_dir = Local(request.record_folder),
  });
}

void LiveCommand::MenuFileFollow() {
  if (const std::optional<QString> path = seams_.choose_followed_log()) {
    Begin(LiveSource{.kind = LiveSource::Kind::kFollowedLog,
                     .address = Local(*path),
                     .record_path = {},
                     .record_dir = {}});
  }
}

void LiveCommand::Begin(LiveSource source) {
  MenuFileStopListening();
  // The session stamps each packet with seams_.now, which tests may replace.
  session_ = std::make_unique<LiveSession>(std::move(source), loader_, seams_.now);
  connect(session_.get(), &LiveSession::LoadStarting, this, &LiveCommand::StartLoad);
  connect(session_.get(), &LiveSession::Fed, this, &LiveCommand::OnFed);
  connect(session_.get(), &LiveSession::Note, this, &LiveCommand::ShowLiveStatus);
  connect(session_.get(), &LiveSession::LimitChanged, this,
          [this](int channel, bool worse, const QString& text) {
            view_.LimitChanged(channel, worse, text);
          });
  session_->SetObserver([this](const TelemetryOutcome& frame) {
    view_.FrameReceived(frame.frame_number, frame.payload_text);
  });
  session_->SetLimits(limits_, decimal_separator_);
  HandFramesToStation();
  // A session that fails to start is dropped at once: the failure goes to the status line, and no
  // alerts, tick or ActiveChanged follow. Any earlier session was already stopped above.
  if (const auto failure = session_->Start()) {
    session_.reset();
    view_.ShowStatus(FromLocal(failure->message));
    return;
  }
  if (alerts_) alerts_->Attach(*session_);
  ShowLiveStatus();
  tick_->start();
  emit ActiveChanged(true);
}

void LiveCommand::SetLimits(const HealthLimits& limits, const std::string& decimal_separator) {
  limits_ = limits;
  decimal_separator_ = decimal_separator;
  if (session_) session_->SetLimits(limits_, decimal_separator_);
  if (alerts_) alerts_->SetLimits(limits_);
}

void LiveCommand::SetStaleAfter(std::chrono::minutes stale_after) {
  stale_after_ = stale_after;
  CheckStale();
}

void LiveCommand::Tick() {
  CheckStale();
  ShowLiveStatus();
}

void LiveCommand::CheckStale() {
  const std::optional<std::chrono::seconds> silence = Active() ? session_->Silence() : std::nullopt;
  // Zero minutes never counts as stale, nor does having no silence to measure. Example: with 5
  // minutes allowed and 6 minutes of silence, stale is true.
  const bool stale = stale_after_.count() > 0 && silence && *silence > stale_after_;
  // std::exchange hands back the old state, so the view hears only of a change.
  if (std::exchange(stale_, stale) != stale) view_.ShowStale(stale);
}

void LiveCommand::MenuFileStopListening() {
  if (!Active()) return;
  session_->Stop();  // the log is on the disk after this
  if (alerts_) alerts_->Detach();
  tick_->stop();
  // Shows frames still waiting for the queued zero-delay call; that call then finds nothing
  // pending and returns.
  ShowArrivals();
  ShowLiveStatus();
  session_.reset();
  // With the session gone there is no silence, so a stale display is cleared.
  CheckStale();
  emit ActiveChanged(false);
}

void LiveCommand::StartLoad() {
  view_.PrepareNewLoad();
  view_.ClearShownLoad();
  // The session's stream becomes the load's only path and its current file, after which reports
  // and CSV files are named.
  const QString current_file = FromLocal(session_->StreamName());
  files_.paths = QStringList{current_file};
  files_.CurrentFile = current_file;
  first_frame_pending_ = true;
  arrivals_pending_ = false;
}

void LiveCommand::OnFed(bool kept) {
  // A burst of packets (a TNC's queue after a reconnect, a log's backlog) is
  // shown once, after the event loop has handed over all of it.
  if (kept && !arrivals_pending_) {
    arrivals_pending_ = true;
    // Posted with zero delay, it runs once the event loop has delivered the whole burst; the flag
    // keeps it to one call per burst.
    QTimer::singleShot(0, this, &LiveCommand::ShowArrivals);
  }
  CheckStale();
  ShowLiveStatus();
}

void LiveCommand::ShowArrivals() {
  if (!arrivals_pending_) return;
  arrivals_pending_ = false;
  view_.FramesArrived();
  if (first_frame_pending_) {
    first_frame_pending_ = false;
    view_.FileLoaded();  // as after a file: the battery voltage selected
  }
}

void LiveCommand::ShowLiveStatus() {
  if (!session_) return;
  QString status = FromLocal(session_->StatusText());
  // The parts are joined in a fixed order: the session's text, then staleness, then the station's
  // archive text when it is not empty.
  if (stale_) status += QStringLiteral("; the values are stale");
  if (station_ != nullptr) {
    const std::string archive_text = station_->Status().ArchiveText();
    if (!archive_text.empty()) status += QStringLiteral("; ") + FromLocal(archive_text);
  }
  view_.ShowReception(status);
}

}  // namespace zarvo
