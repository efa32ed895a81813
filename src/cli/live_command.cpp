/*
 * Runs the live modes of zarvo-decode. RunLiveCommand sets up a Qt event loop, turns SIGINT and
 * SIGTERM into a quit of that loop through a socket pair, starts a LiveDump and runs the loop;
 * once the loop returns, Stop finishes the output. LiveDump takes its bytes either from a
 * LogFollower on a growing log or from a LiveReception on a TCP or serial KISS link. In both cases
 * the bytes go into one LogLoader, whose decoded frames are printed by the DumpSink on `out`.
 * Notices and state changes go to `err` behind the program name.
 */
#include "cli/live_command.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <ostream>

#include "cli/decode_command.h"
#include "live/kiss_serial_link.h"
#include "live/kiss_tcp_link.h"
#include "live/tnc_address.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

// --listen wins over --listen-serial. The result is null when the serial text does not parse;
// Start turns a null link into a usage error.
std::unique_ptr<TncLink> MakeLink(const DecodeOptions& options) {
  if (!options.listen.empty())
    return KissTcpLink::ForAddress(QString::fromStdString(options.listen));
  const auto address = ParseSerialAddress(QString::fromStdString(options.listen_serial));
  if (!address) return nullptr;
  return std::make_unique<KissSerialLink>(address->device, address->speed);
}

// The write end of the pipe that turns SIGINT and SIGTERM into an event.
int signal_pipe_write = -1;

// Only writes one byte, because write() is async-signal-safe and calling into Qt from a handler is
// not. The socket notifier on the other end then quits the event loop from ordinary code.
void OnSignal(int) {
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe_write, &byte, 1);
}

}  // namespace

// The constructor opens a stream in the loader at once, so bytes can be fed as soon as Start
// connects a source.
LiveDump::LiveDump(const DecodeOptions& options, std::ostream& out, std::ostream& err, Clock clock)
    : options_(options),
      out_(out),
      err_(err),
      clock_(std::move(clock)),
      sink_(out, options.format) {
  StartStream();
}

// The stream is named after its source: the followed log, else the --listen address, else the
// --listen-serial text. For example, with only --listen localhost:8001 the stream is named
// "localhost:8001". A restart must call FinishStream before this.
void LiveDump::StartStream() {
  loader_.StartLoad();
  loader_.StartStream(options_.follow.empty()
                          ? (options_.listen.empty() ? options_.listen_serial : options_.listen)
                          : options_.follow);
}

LiveDump::~LiveDump() = default;

// --follow wins over --listen and --listen-serial, so only one source ever runs. Each connection
// uses the source object as its context, so it ends when that object is destroyed.
std::optional<std::string> LiveDump::Start() {
  if (!options_.follow.empty()) {
    follower_ = std::make_unique<LogFollower>(QString::fromStdString(options_.follow));
    QObject::connect(follower_.get(), &LogFollower::Appended, follower_.get(),
                     [this](const QByteArray& bytes) { Print(bytes); });
    QObject::connect(follower_.get(), &LogFollower::Restarted, follower_.get(),
                     [this](const QString& reason) {
                       Note(QString::fromStdString(options_.follow) + QStringLiteral(" ") + reason +
                            QStringLiteral("; reading it from its start"));
                       // The old stream is finished before a new one starts, so frames read again
                       // from the log's start go into a fresh stream. Unlike in Stop, what
                       // FinishStream returns is not reported here.
                       loader_.FinishStream();
                       StartStream();
                     });
    QObject::connect(follower_.get(), &LogFollower::ReadFailed, follower_.get(),
                     [this](const QString& reason) {
                       Note(QStringLiteral("%1 could not be read: %2; waiting for it")
                                .arg(QString::fromStdString(options_.follow), reason));
                     });
    follower_->Start();
    return std::nullopt;
  }

  std::unique_ptr<TncLink> link = MakeLink(options_);
  // The message follows MakeLink's order: a non-empty --listen is the one that failed, else
  // --listen-serial.
  if (!link) {
    return options_.listen.empty() ? "--listen-serial needs DEVICE or DEVICE:SPEED, not '" +
                                         options_.listen_serial + "'"
                                   : "--listen needs HOST:PORT, not '" + options_.listen + "'";
  }
  QObject::connect(link.get(), &TncLink::StateChanged, link.get(),
                   [this](LinkState, const QString& note) { Note(note); });
  reception_ = std::make_unique<LiveReception>(std::move(link), options_.record, clock_);
  QObject::connect(reception_.get(), &LiveReception::PacketReceived, reception_.get(),
                   [this](const QByteArray& recorded) { Print(recorded); });
  QObject::connect(reception_.get(), &LiveReception::RecordStateChanged, reception_.get(),
                   [this](const QString& note) { Note(note); });
  // `dropped` is the running total, so each note gives the count so far.
  QObject::connect(reception_.get(), &LiveReception::FrameDropped, reception_.get(),
                   [this](long long dropped) {
                     Note(QStringLiteral("dropped a frame longer than %1 bytes (%2 so far)")
                              .arg(kMaxLiveFrameBytes)
                              .arg(dropped));
                   });
  reception_->Start();
  return std::nullopt;
}

// The sources stop first, so no Print runs after the stream is finished. The loader's closing
// notice, if any, is reported before the output is flushed.
void LiveDump::Stop() {
  if (reception_) reception_->Stop();
  if (follower_) follower_->Stop();
  if (const std::string notice = FileNotice(loader_.FinishStream()); !notice.empty()) {
    Note(QString::fromStdString(notice));
  }
  sink_.Flush();
  out_.flush();
}

// Each decoded frame goes to the sink while Feed runs. The flush after every chunk makes each
// frame line appear without waiting for more input.
void LiveDump::Print(const QByteArray& bytes) {
  loader_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
               [this](const TelemetryOutcome& frame) { sink_.Print(frame); });
  sink_.Flush();
  out_.flush();  // a line per frame as it arrives, for a pipe as for a terminal
}

void LiveDump::Note(const QString& text) {
  err_ << kProgram << ": " << text.toStdString() << std::endl;
}

// argc and argv are declared before `app`, so they outlive it as QCoreApplication requires.
int RunLiveCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err) {
  int argc = 1;
  char name[] = "zarvo-decode";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  int pipe_ends[2];
  // A socket pair serves as the pipe. SOCK_CLOEXEC keeps both ends out of any program started
  // later.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_ends) != 0) {
    err << kProgram << ": cannot set up signal handling\n";
    return kExitFileFailed;
  }
  // The global is set before the handlers are installed, so a signal never writes to -1.
  signal_pipe_write = pipe_ends[1];
  QSocketNotifier stop_notifier(pipe_ends[0], QSocketNotifier::Read);
  QObject::connect(&stop_notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);

  // `dump` is declared after `app`, so its Qt objects are destroyed before the application object.
  LiveDump dump(options, out, err);
  if (const auto usage = dump.Start()) {
    err << kProgram << ": " << *usage << "\nTry '" << kProgram << " --help'.\n";
    return kExitUsage;
  }
  app.exec();
  // Reached once a signal has quit the loop.
  dump.Stop();
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  // Stop has flushed `out`, so any failed write shows in its state here and turns success into
  // kExitFileFailed.
  if (!out) {
    err << kProgram << ": cannot write standard output\n";
    return kExitFileFailed;
  }
  return kExitSuccess;
}

}  // namespace zarvo::cli
