/*
 * Runs one live session from a TNC link or a followed log and feeds what arrives into the shared
 * LogLoader. Start chooses StartReception or StartFollowing by source kind. Each one connects its
 * source's signals, calls BeginLoad to open a load and stream, and sets active_. Bytes reach Feed,
 * whose observer from ObserverTelling tracks kept frames, last arrival, limit changes and archive
 * entries. FinishLoad closes the stream, commits the archive and keeps the end notice; both Stop
 * and a followed log's restart call it.
 */
#include "live/live_session.h"

#include <QFile>
#include <algorithm>

#include "archive/archive_import.h"
#include "decoder/tnc_address.h"
#include "live/kiss_serial_link.h"
#include "live/kiss_tcp_link.h"

namespace zarvo {
namespace {

// Only a count of exactly 1 drops the "s": Plural(1, "packet") is "1 packet", and Plural(0,
// "packet") is "0 packets".
std::string Plural(long long count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// "12 s ago", "5 min ago", "2 h 5 min ago": a silence of minutes or hours
// needs no seconds.
std::string AgoText(std::chrono::seconds silence) {
  // A negative silence, from a clock that went back, is clamped to 0 and reads "0 s ago". For
  // example, 7500 s gives 125 min, which reads "2 h 5 min ago".
  const long long seconds = std::max<long long>(silence.count(), 0);
  if (seconds < 60) return std::to_string(seconds) + " s ago";
  const long long minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + " min ago";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min ago";
}

// Notes are kept in the file system's local 8-bit encoding through QFile's encodeName and
// decodeName, and StatusText returns them in that form.
std::string Local(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

// Returns null when the address does not parse, and StartReception turns that into a usage
// failure. Every kind other than kTcp is parsed as a serial address.
std::unique_ptr<TncLink> MakeLink(const LiveSource& source, RetryPauses pauses) {
  if (source.kind == LiveSource::Kind::kTcp) {
    std::optional<TcpAddress> tcp = ParseTcpAddress(source.address);
    if (!tcp) return nullptr;
    return std::make_unique<KissTcpLink>(std::move(*tcp), pauses);
  }
  const std::optional<SerialAddress> serial = ParseSerialAddress(source.address);
  if (!serial) return nullptr;
  return std::make_unique<KissSerialLink>(FromLocal(serial->device), serial->speed, pauses);
}

}  // namespace

LiveSession::LiveSession(LiveSource source, LogLoader& loader, Clock clock, RetryPauses pauses,
                         QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      loader_(loader),
      clock_(std::move(clock)),
      pauses_(pauses) {
  // The name is the current day's log under record_dir when one is set, else the address when
  // nothing is recorded, else record_path.
  stream_name_ = !source_.record_dir.empty()   ? DailyLogPath(source_.record_dir, clock_())
                 : source_.record_path.empty() ? source_.address
                                               : source_.record_path;
}

LiveSession::~LiveSession() { Stop(); }

std::optional<LiveStartFailure> LiveSession::Start() {
  // Calling Start on a session that is already active does nothing and reports no failure.
  if (active_) return std::nullopt;
  if (ReceivesFromTnc()) {
    if (auto failure = StartReception()) return failure;
  } else {
    StartFollowing();
  }
  return std::nullopt;
}

std::optional<LiveStartFailure> LiveSession::StartReception() {
  std::unique_ptr<TncLink> link = MakeLink(source_, pauses_);
  if (!link) {
    return LiveStartFailure{.usage = true,
                            .message = source_.kind == LiveSource::Kind::kTcp
                                           ? source_.address + " is no HOST:PORT"
                                           : source_.address + " is no DEVICE or DEVICE:SPEED"};
  }
  // link_down_since_ marks the first moment of a run of states that are not connected. It is set
  // only when empty, so repeated retry states do not move it, and kConnected clears it.
  connect(link.get(), &TncLink::StateChanged, this, [this](LinkState state, const QString& note) {
    if (state == LinkState::kConnected) {
      link_down_since_.reset();
    } else if (!link_down_since_) {
      link_down_since_ = clock_();
    }
    SetStateNote(note);
  });
  started_at_ = clock_();
  // The link counts as down from the start until its first kConnected, so a TNC that is never
  // reached has been quiet since the start.
  link_down_since_ = started_at_;
  reception_ = std::make_unique<LiveReception>(std::move(link), source_.record_path, clock_);
  if (!source_.record_dir.empty()) reception_->RecordDaily(source_.record_dir);
  connect(reception_.get(), &LiveReception::PacketReceived, this,
          [this](const QByteArray& recorded, const QString& stamp) {
            last_stamp_ = stamp.toStdString();
            last_arrival_ = clock_();
            Feed(std::string_view(recorded.constData(), static_cast<std::size_t>(recorded.size())));
          });
  connect(reception_.get(), &LiveReception::RecordStateChanged, this, &LiveSession::Note);
  connect(reception_.get(), &LiveReception::FrameDropped, this, [this](long long dropped) {
    emit Note(QStringLiteral("dropped a frame longer than %1 bytes (%2 so far)")
                  .arg(kMaxLiveFrameBytes)
                  .arg(dropped));
  });
  // When the log cannot be opened, the reception is dropped with its link never started; active_
  // stays false and no load begins.
  if (const auto error = reception_->Start()) {
    reception_.reset();
    return LiveStartFailure{.usage = false, .message = error->Message()};
  }
  BeginLoad();  // packets come from the event loop, after this
  active_ = true;
  return std::nullopt;
}

void LiveSession::StartFollowing() {
  started_at_ = clock_();
  follower_ = std::make_unique<LogFollower>(source_.address);
  connect(follower_.get(), &LogFollower::Appended, this, &LiveSession::Feed);
  connect(follower_.get(), &LogFollower::Restarted, this, [this](const QString& reason) {
    FinishLoad();
    SetStateNote(FromLocal(source_.address) +
                 QStringLiteral(" %1: a new load from its start").arg(reason));
    BeginLoad();
  });
  connect(follower_.get(), &LogFollower::ReadFailed, this, [this](const QString& message) {
    SetStateNote(message + QStringLiteral("; waiting for it"));
  });
  connect(follower_.get(), &LogFollower::Recovered, this,
          [this] { SetStateNote(QStringLiteral("following %1").arg(FromLocal(source_.address))); });
  BeginLoad();
  active_ = true;
  SetStateNote(QStringLiteral("following %1").arg(FromLocal(source_.address)));
  // What the log holds already is its past; what is appended from now on
  // is heard live by this station, as a TNC's frames are.
  reading_log_past_ = true;
  // reading_log_past_ is true only for the length of this call, so frames fed within it are
  // archived as not live and give the limit observer nothing.
  follower_->Start();
  reading_log_past_ = false;
}

void LiveSession::Stop() {
  // Stop returns at once when the session is not active, so the destructor can call it after an
  // explicit Stop.
  if (!active_) return;
  active_ = false;
  if (reception_) reception_->Stop();  // the log is on the disk after this
  if (follower_) follower_->Stop();
  FinishLoad();
}

void LiveSession::BeginLoad() {
  emit LoadStarting();
  // The per-load state is cleared here, and the limit watch is reset so the new load is not
  // compared with the old one's channel states.
  loader_.StartLoad(table_keeps_);
  loader_.StartStream(stream_name_, ReceivesFromTnc() ? StreamOrigin::kTnc : StreamOrigin::kLog);
  last_stamp_.clear();
  end_notice_.clear();
  last_arrival_.reset();
  if (limit_watch_) limit_watch_->Reset();
}

void LiveSession::FinishLoad() {
  bool kept = false;
  // A frame still open at the end is read as far as it goes.
  const LogRead read = loader_.FinishStream(ObserverTelling(kept));
  if (archive_ != nullptr) archive_->Commit();
  // kept is set by the observer while FinishStream runs; Fed(true) is emitted only when the
  // closing stream put frames into the table.
  if (kept) emit Fed(true);
  end_notice_ = LogReadNotice(read);
  if (!end_notice_.empty()) emit Note(FromLocal(end_notice_));
}

TelemetryObserver LiveSession::ObserverTelling(bool& kept) {
  // kept is captured by reference to a local of Feed or FinishLoad, so this observer must not
  // outlive that call.
  return [this, &kept](const TelemetryOutcome& frame) {
    kept |= frame.Kept();
    // For a TNC, last_arrival_ is set when the packet arrives; for a followed log, each telemetry
    // frame sets it.
    if (!ReceivesFromTnc()) last_arrival_ = clock_();
    if (limit_watch_) WatchLimits(frame);
    if (archive_ != nullptr) {
      archive_->Add(archive_source_, !reading_log_past_, frame.frame_text, frame.stamp);
    }
    if (observer_) observer_(frame);
  };
}

void LiveSession::ArchiveInto(ArchiveQueue* archive) {
  archive_ = archive;
  // A followed log goes by the name an import of it would give, so that
  // importing it later adds no reception twice.
  archive_source_ = ReceivesFromTnc() ? "tnc " + source_.address : LogSourceName(source_.address);
}

void LiveSession::SetLimits(HealthLimits limits, std::string decimal_separator) {
  // With no limits at all the watch is dropped, so WatchLimits is no longer called.
  if (!limits.Any()) {
    limit_watch_.reset();
  } else if (limit_watch_) {
    limit_watch_->SetLimits(std::move(limits));  // what was told stands
  } else {
    limit_watch_.emplace(std::move(limits));
  }
  decimal_separator_ = std::move(decimal_separator);
}

void LiveSession::WatchLimits(const TelemetryOutcome& frame) {
  for (const LimitChange& change : limit_watch_->Push(frame.payload_text)) {
    // A stamp not in the recorded form (a followed log's) gives no time; the
    // clock's is the best there is.
    std::string time_of_day = StampTimeOfDay(frame.stamp);
    if (time_of_day.empty()) time_of_day = UtcTimeOfDay(clock_());
    const std::string text =
        LimitChangeText(limit_watch_->Limits(), change, time_of_day, decimal_separator_);
    emit LimitChanged(change.channel, IsWorse(change), QString::fromStdString(text));
    // What a followed log held before it was followed is no news to alert of.
    if (limit_change_observer_ && !reading_log_past_) {
      const UtcSeconds received =
          StampUtc(frame.stamp).value_or(std::chrono::floor<std::chrono::seconds>(clock_()));
      // The observer always gets "." numbers: the text already made when the separator is ".",
      // otherwise text made again without the separator argument.
      limit_change_observer_(change, frame.frame_number, received,
                             decimal_separator_ == "."
                                 ? text
                                 : LimitChangeText(limit_watch_->Limits(), change, time_of_day));
    }
  }
}

std::optional<std::chrono::seconds> LiveSession::Silence() const {
  if (!last_arrival_) return std::nullopt;
  return std::chrono::floor<std::chrono::seconds>(clock_() - *last_arrival_);
}

std::optional<UtcSeconds> LiveSession::QuietSince() const {
  const auto seconds = [](std::chrono::system_clock::time_point time) {
    return std::chrono::floor<std::chrono::seconds>(time);
  };
  if (ReceivesFromTnc()) {
    if (!link_down_since_) return std::nullopt;
    return seconds(*link_down_since_);
  }
  return seconds(last_arrival_.value_or(started_at_));
}

void LiveSession::Feed(std::string_view bytes) {
  bool kept = false;
  loader_.Feed(bytes, ObserverTelling(kept));
  if (archive_ != nullptr) archive_->Commit();
  emit Fed(kept);
}

void LiveSession::SetStateNote(const QString& note) {
  state_note_ = Local(note);
  emit Note(note);
}

// Parts are joined with "; " and empty ones are skipped. The order is recording failure, state
// note, counts, dropped frames, then the end notice. NotKeptNote is appended last with no
// separator.
std::string LiveSession::StatusText() const {
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += "; ";
    text += part;
  };
  if (reception_) add(reception_->RecordFailureNote());
  add(state_note_);
  const LogRead& read = loader_.Current();
  if (reception_) {
    std::string count = Plural(reception_->PacketCount(), "packet");
    if (!last_stamp_.empty()) count += ", the last at " + last_stamp_ + " UTC";
    if (const auto silence = Silence()) count += ", " + AgoText(*silence);
    add(count);
    if (const long long dropped = reception_->DroppedCount(); dropped > 0) {
      add(Plural(dropped, "frame") + " over " + std::to_string(kMaxLiveFrameBytes) +
          " bytes dropped");
    }
  } else {
    std::string count = Plural(read.telemetry_frames, "telemetry frame");
    if (const auto silence = Silence()) count += ", the last " + AgoText(*silence);
    add(count);
  }
  add(end_notice_);
  return text + NotKeptNote(read.not_kept);
}

}  // namespace zarvo
