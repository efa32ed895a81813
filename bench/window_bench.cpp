// Window speed with a full table: a channel click, a selector step, a
// 1000-frame load and start-up, and the chart's read-out, zoom and overlay,
// each painted, on the offscreen platform; and the History window over an
// archive of a million frames: drawn from the archive (with and without
// orbital elements), zoomed and panned, and a year's pass list filled.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive/archive.h"
#include "archive/orbit_store.h"
#include "history/history_data.h"
#include "sky/orbit_sky.h"
#include "support/fake_http_server.h"
#include "tools/sample_log.h"
#include "ui/form1.h"
#include "ui/history_chart.h"
#include "ui/history_pass_model.h"
#include "ui/history_window.h"
#include "ui/trend_chart.h"

namespace {

// Two different 1000-frame passes, chosen in turn, so every load redraws.
std::array<std::filesystem::path, 2>& LogPaths() {
  static std::array<std::filesystem::path, 2> paths;
  return paths;
}

std::filesystem::path& BenchFolder() {
  static std::filesystem::path folder;
  return folder;
}

zarvo::CommandSeams AnsweringSeams() {
  return zarvo::CommandSeams{
      .choose_log_files =
          [turn = 0]() mutable {
            const auto& path = LogPaths()[turn++ % 2];
            return std::optional<QStringList>(QStringList{QString::fromStdString(path.string())});
          },
      .show_message = [](const zarvo::MessageRequest&) {},
      .process_pending_events = [] { QCoreApplication::processEvents(); },
      .start_detached = [](const QString&, const QStringList&) { return false; },
  };
}

// Runs queued work (the chart's replot) and paints the whole window.
void Settle(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
}

std::unique_ptr<zarvo::Form1> LoadedWindow() {
  auto form = std::make_unique<zarvo::Form1>(AnsweringSeams(), QStringLiteral("/nonexistent"));
  form->show();
  form->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  Settle(*form);
  return form;
}

void BM_SelectChannel(benchmark::State& state) {
  const auto form = LoadedWindow();
  int channel = 0;
  for (auto _ : state) {
    form->SelectChannel(channel);
    Settle(*form);
    channel = (channel + 1) % zarvo::kChannelCount;
  }
}
BENCHMARK(BM_SelectChannel)->Unit(benchmark::kMillisecond);

void BM_SelectorStep(benchmark::State& state) {
  const auto form = LoadedWindow();
  auto* selector = form->findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  bool forward = true;
  for (auto _ : state) {
    selector->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                    : QAbstractSlider::SliderSingleStepSub);
    Settle(*form);
    forward = !forward;
  }
}
BENCHMARK(BM_SelectorStep)->Unit(benchmark::kMillisecond);

void BM_Load1000(benchmark::State& state) {
  const auto form = LoadedWindow();
  auto* open = form->findChild<QAction*>(QStringLiteral("MenuFileOpen"));
  for (auto _ : state) {
    open->trigger();
    Settle(*form);
  }
}
BENCHMARK(BM_Load1000)->Unit(benchmark::kMillisecond);

zarvo::TrendChart& Chart(zarvo::Form1& form) {
  return *form.findChild<zarvo::TrendChart*>(QStringLiteral("MSChart1"));
}

// Where row `row` is drawn, halfway up the plot.
QPoint PointAt(const zarvo::TrendChart& chart, double row) {
  return QPoint(int(chart.xAxis->coordToPixel(row)), chart.axisRect()->center().y());
}

void BM_HoverReadout(benchmark::State& state) {
  const auto form = LoadedWindow();
  zarvo::TrendChart& chart = Chart(*form);
  const QPoint points[] = {PointAt(chart, 300), PointAt(chart, 700)};
  int turn = 0;
  for (auto _ : state) {
    const QPoint at = points[turn++ % 2];
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    Settle(*form);
  }
  if (chart.ReadoutText().isEmpty()) state.SkipWithError("no read-out shown");
}
BENCHMARK(BM_HoverReadout)->Unit(benchmark::kMillisecond);

// One wheel step in, then one out, in turn, so the view stays near the whole load.
void BM_ZoomStep(benchmark::State& state) {
  const auto form = LoadedWindow();
  zarvo::TrendChart& chart = Chart(*form);
  const QPoint at = PointAt(chart, 400);
  int turn = 0;
  for (auto _ : state) {
    QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, turn++ % 2 ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&chart, &wheel);
    Settle(*form);
  }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// Adds a second, third and fourth channel, each redrawn; the time reported
// is for all three, `per_channel` for one.
void BM_OverlayFour(benchmark::State& state) {
  const auto form = LoadedWindow();
  constexpr int kAdded[] = {13, 5, 6};  // V like the battery, then two in mA
  for (auto _ : state) {
    state.PauseTiming();
    form->SelectChannel(3);
    Settle(*form);
    state.ResumeTiming();
    for (int channel : kAdded) {
      form->OverlayChannel(channel);
      Settle(*form);
    }
  }
  if (form->PlottedChannels().size() != 4) state.SkipWithError("the overlay was refused");
  state.counters["per_channel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * std::size(kAdded),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OverlayFour)->Unit(benchmark::kMillisecond);

void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    zarvo::Form1 form(AnsweringSeams(), QStringLiteral("/nonexistent"));
    form.show();
    Settle(form);
  }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

// A telemetry frame as a TNC sends it; `n` sets the battery byte.
QByteArray TelemetryFrame(int n) {
  QByteArray frame("\xC0", 1);
  frame += '\0';
  frame += QByteArray(16, 'H');
  for (int byte = 0; byte < zarvo::kPayloadByteCount; ++byte) {
    frame += QByteArray::number(byte == 9 ? n % 256 : byte, 16).rightJustified(2, '0').toUpper();
  }
  frame += "\r\xC0";
  return frame;
}

// From a frame written to a loopback socket until the grid and the chart show
// it, with 999 frames already held: the live path's latency to the screen.
// Every frame is archived too; with the argument 1 it is also shared with a
// SiDS server that takes each request and never answers; with 2 another
// program holds the archive's write lock all along, as a long import does;
// with 3 the frames cross health limits and each alert goes to a web hook
// that never answers.
void BM_LiveFrameToScreen(benchmark::State& state) {
  QTcpServer tnc;
  tnc.listen(QHostAddress::LocalHost, 0);
  const auto folder = std::filesystem::temp_directory_path() / "zarvo-live-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  zarvo::testing::FakeHttpServer sids;
  sids.SetHandler(
      [](const zarvo::testing::FakeRequest&) { return zarvo::testing::FakeAnswer::Hang(); });
  std::ofstream(folder / "station.ini")
      << "[station]\ncallsign = N0CALL\nlocator = JN49fr\n[sids]\nenabled = "
      << (state.range(0) == 1 ? "yes" : "no") << "\nurl = " << sids.Url() << "\nnorad_id = 99999\n"
      << "[alerts]\nevents = limit\ndesktop = no\nwebhook = "
      << (state.range(0) == 3 ? sids.Url() : "") << '\n';
  std::ofstream(folder / "limits.ini") << "[Batt Voltage]\nyellow_high = 6.5\nred_high = 7.5\n";
  zarvo::CommandSeams seams = AnsweringSeams();
  if (state.range(0) == 3) {
    seams.limits_path = [&folder] { return (folder / "limits.ini").string(); };
  }
  seams.station_settings_path = [&folder] { return (folder / "station.ini").string(); };
  seams.archive_path = [&folder] { return (folder / "archive.sqlite").string(); };
  seams.make_http_client = zarvo::MakeCurlHttpClient;
  seams.choose_tnc = [&]() {
    return zarvo::ListenRequest{.tcp_address = QStringLiteral("127.0.0.1:%1").arg(tnc.serverPort()),
                                .record_folder = QString::fromStdString(folder.string())};
  };
  zarvo::Form1 form(seams, QStringLiteral("/nonexistent"));
  form.show();
  auto* listen = form.findChild<QAction*>(QStringLiteral("MenuFileListen"));
  auto* counter = form.findChild<QLineEdit*>(QStringLiteral("Text2"));
  const auto wait_for_counter = [&](const QString& text) {
    while (counter->text() != text) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  QByteArray backlog;
  for (int n = 1; n <= 999; ++n) backlog += TelemetryFrame(n);
  // Declared after the window, so let go of before the window ends.
  zarvo::ArchiveOpening importer;
  std::unique_ptr<zarvo::ArchiveBatch> holding;
  if (state.range(0) == 2) {
    importer =
        zarvo::Archive::Open((folder / "archive.sqlite").string(), zarvo::ArchiveAccess::kWrite);
    if (importer.archive) holding = std::make_unique<zarvo::ArchiveBatch>(*importer.archive);
  }

  for (auto _ : state) {
    state.PauseTiming();
    listen->trigger();  // a new load
    while (!tnc.hasPendingConnections()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QTcpSocket* line = tnc.nextPendingConnection();
    line->write(backlog);
    wait_for_counter(QStringLiteral("#999 / 999"));
    Settle(form);
    state.ResumeTiming();

    line->write(TelemetryFrame(1000));
    line->flush();
    wait_for_counter(QStringLiteral("#1000 / 1000"));
    Settle(form);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LiveFrameToScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3);

// An archive of a million frames in 1000 passes of 1000 frames a second
// apart, a pass every 95 minutes: the generated frames under new stamps.
// Made once, when a History benchmark first needs it.
const std::string& HistoryArchive() {
  static const std::string path = [] {
    using std::chrono::minutes;
    using std::chrono::seconds;
    const std::string archive_path = (BenchFolder() / "history.sqlite").string();
    auto opening = zarvo::Archive::Open(archive_path, zarvo::ArchiveAccess::kWrite);
    if (opening.error) return std::string();
    zarvo::ArchiveBatch batch(*opening.archive);
    int frame = 0;
    zarvo::ForEachSamplePacket(
        {.frames = 1'000'000}, [&](const zarvo::SamplePacket& packet, std::string_view) {
          if (!packet.telemetry) return;
          const auto time =
              zarvo::kSampleLogDefaultStart + minutes{95} * (frame / 1000) + seconds{frame % 1000};
          ++frame;
          const std::string text = packet.header + packet.payload;
          const std::string stamp = zarvo::UtcStampText(time);
          batch.Add({text, stamp, "/station/passes.kss", false});
        });
    return batch.Commit() ? std::string() : archive_path;
  }();
  return path;
}

// A station.ini placing the station where the example elements pass over.
const std::string& StationSettings() {
  static const std::string path = [] {
    const std::string settings = (BenchFolder() / "station.ini").string();
    std::ofstream(settings) << "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n";
    return settings;
  }();
  return path;
}

// The example element set with its epoch on day `day` of 2017, checksums anew.
zarvo::StoredElementSet ExampleSetOnDay(int day) {
  std::ifstream in(ZARVO_SOURCE_DIR "/examples/sample-elements.tle");
  std::string name, line1, line2;
  std::getline(in, name);
  std::getline(in, line1);
  std::getline(in, line2);
  char epoch[16];
  std::snprintf(epoch, sizeof epoch, "17%03d.25000000", day);
  line1.replace(18, 14, epoch);
  const auto checksum = [](std::string& line) {
    int sum = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      sum += line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : line[i] == '-' ? 1 : 0;
    }
    line.back() = static_cast<char>('0' + sum % 10);
  };
  checksum(line1);
  return zarvo::ToStored(*zarvo::ReadElementLines(line1, line2).set);
}

// Element sets every 20 days over the 66 days of the archives.
std::vector<zarvo::StoredElementSet> ExampleSets() {
  std::vector<zarvo::StoredElementSet> sets;
  for (int day = 117; day <= 197; day += 20) sets.push_back(ExampleSetOnDay(day));
  return sets;
}

// Which archive a History benchmark reads.
enum class HistoryKind {
  kNoElements,  // HistoryArchive()
  kHeard,       // a million frames heard in the passes the elements predict, with them
  kElsewhere,   // HistoryArchive()'s frames with those elements: most passes cut by them
};

std::string KeepSets(const std::string& archive_path) {
  auto opening = zarvo::Archive::Open(archive_path, zarvo::ArchiveAccess::kWrite);
  if (opening.error) return std::string();
  const auto added = zarvo::OrbitStore(*opening.archive)
                         .AddElementSets(ExampleSets(), zarvo::kSampleLogDefaultStart);
  return added.error ? std::string() : archive_path;
}

const std::string& HistoryArchiveOf(HistoryKind kind) {
  static const std::string elsewhere = [] {
    if (HistoryArchive().empty()) return std::string();
    const std::string archive_path = (BenchFolder() / "history-elsewhere.sqlite").string();
    auto source = zarvo::Archive::Open(HistoryArchive(), zarvo::ArchiveAccess::kRead);
    if (source.error || source.archive->BackUpTo(archive_path)) return std::string();
    return KeepSets(archive_path);
  }();
  static const std::string heard = [] {
    std::vector<zarvo::ElementSet> sets;
    for (const zarvo::StoredElementSet& set : ExampleSets()) {
      sets.push_back(*zarvo::ReadElementLines(set.line1, set.line2).set);
    }
    std::ostream quiet(nullptr);
    zarvo::OrbitSky sky(sets, {49.73145, 8.95564, 0}, quiet);
    const std::vector<zarvo::PredictedPass> passes = sky.PredictedPasses(
        zarvo::kSampleLogDefaultStart, zarvo::kSampleLogDefaultStart + std::chrono::days{66});
    const std::string archive_path = (BenchFolder() / "history-heard.sqlite").string();
    {
      auto opening = zarvo::Archive::Open(archive_path, zarvo::ArchiveAccess::kWrite);
      if (opening.error || passes.empty()) return std::string();
      zarvo::ArchiveBatch batch(*opening.archive);
      constexpr long long kFrames = 1'000'000;
      const long long per_pass = kFrames / static_cast<long long>(passes.size()) + 1;
      long long frame = 0;
      zarvo::ForEachSamplePacket(
          {.frames = kFrames}, [&](const zarvo::SamplePacket& packet, std::string_view) {
            if (!packet.telemetry) return;
            const zarvo::PredictedPass& pass = passes[static_cast<std::size_t>(frame / per_pass)];
            const auto time = pass.aos + (pass.los - pass.aos) * (frame % per_pass) / per_pass;
            ++frame;
            batch.Add({packet.header + packet.payload, zarvo::UtcStampText(time),
                       "/station/passes.kss", false});
          });
      if (batch.Commit()) return std::string();
    }
    return KeepSets(archive_path);
  }();
  switch (kind) {
    case HistoryKind::kNoElements:
      return HistoryArchive();
    case HistoryKind::kHeard:
      return heard;
    case HistoryKind::kElsewhere:
      return elsewhere;
  }
  return HistoryArchive();
}

// The main window with the History window open on that archive, all of it,
// the battery voltage chosen.
struct HistoryBench {
  std::unique_ptr<zarvo::Form1> form;
  zarvo::HistoryWindow* history = nullptr;
  zarvo::HistoryChart* chart = nullptr;
};

HistoryBench OpenHistory(benchmark::State& state, HistoryKind kind = HistoryKind::kNoElements) {
  HistoryBench bench;
  const std::string& archive = HistoryArchiveOf(kind);
  if (archive.empty()) {
    state.SkipWithError("the archive could not be made");
    return bench;
  }
  zarvo::CommandSeams seams = AnsweringSeams();
  seams.archive_path = [&archive] { return archive; };
  seams.station_settings_path = [] { return StationSettings(); };
  bench.form = std::make_unique<zarvo::Form1>(seams, QStringLiteral("/nonexistent"));
  bench.form->findChild<QAction*>(QStringLiteral("MenuViewHistory"))->trigger();
  bench.history = bench.form->findChild<zarvo::HistoryWindow*>(QStringLiteral("HistoryWindow"));
  bench.chart = bench.history->findChild<zarvo::HistoryChart*>(QStringLiteral("HistoryChart"));
  QCoreApplication::processEvents();
  bench.history->repaint();
  if (bench.chart->Points().empty()) state.SkipWithError("nothing drawn");
  return bench;
}

QPoint ChartMiddle(const zarvo::HistoryChart& chart) { return chart.axisRect()->center(); }

void Wheel(zarvo::HistoryChart& chart, QPoint at, int steps) {
  QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&chart, &wheel);
}

// From the archive to the drawn chart: the period read anew (its segments,
// the pass list), the points made for the chart's columns, the replot. With
// elements (argument 1: the frames heard in the predicted passes, as a
// station hears them; 2: frames at other times, so that most kept passes are
// cut by predicted ones and summed up again from their frames), the passes
// predicted, the missed ones listed, and the shadow found and shaded, all
// anew each time.
void BM_HistoryDraw(benchmark::State& state) {
  HistoryBench bench = OpenHistory(state, static_cast<HistoryKind>(state.range(0)));
  if (!bench.history) return;
  for (auto _ : state) {
    bench.history->Refresh();
    Settle(*bench.history);
  }
  state.counters["points"] = static_cast<double>(bench.chart->Points().size());
  state.counters["columns"] = bench.chart->Columns();
  state.counters["shadows"] = static_cast<double>(bench.chart->Shadows().size());
  state.counters["passes"] = static_cast<double>(
      bench.history->findChild<QTableView*>(QStringLiteral("HistoryPasses"))->model()->rowCount());
}
BENCHMARK(BM_HistoryDraw)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

// A year's pass list, some 5,500 passes (most of them missed), made from
// the period's passes and shown in the list.
void BM_HistoryPassList(benchmark::State& state) {
  const std::string archive_path = (BenchFolder() / "empty.sqlite").string();
  auto opening = zarvo::Archive::Open(archive_path, zarvo::ArchiveAccess::kWrite);
  std::vector<zarvo::PredictedPass> year;
  for (int i = 0; i < 5500; ++i) {
    const auto aos = zarvo::kSampleLogDefaultStart + std::chrono::minutes{95} * i;
    year.push_back({aos, aos + std::chrono::minutes{11}, static_cast<double>(i % 90)});
  }
  auto data =
      zarvo::HistoryData::Read(*opening.archive, {}, zarvo::kFrameBudget, zarvo::PassRule(year));
  zarvo::HistoryPassModel model;
  QTableView list;
  list.setModel(&model);
  list.resize(1000, 300);
  list.show();
  for (auto _ : state) {
    data.value.SetMinElevation(state.iterations() % 2 == 0 ? 0 : 10);
    model.Show(data.value.Passes(), 3, {});
    list.repaint();
  }
  state.counters["passes"] = static_cast<double>(data.value.Passes().size());
}
BENCHMARK(BM_HistoryPassList)->Unit(benchmark::kMillisecond);

// Times each step and keeps the slowest, which is what a user feels.
class StepClock {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() {
    slowest_ = std::max(slowest_, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start_)
                                      .count());
  }
  double SlowestMs() const { return slowest_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double slowest_ = 0;
};

// Wheel steps in from the whole period (66 days) down to some four hours,
// then out again, each drawn: segments, buckets and frames in turn.
void BM_HistoryZoomStep(benchmark::State& state) {
  HistoryBench bench = OpenHistory(state);
  if (!bench.history) return;
  constexpr int kStepsEachWay = 25;
  const QPoint at = ChartMiddle(*bench.chart);
  StepClock clock;
  int step = 0;
  for (auto _ : state) {
    clock.Start();
    Wheel(*bench.chart, at, step++ % (2 * kStepsEachWay) < kStepsEachWay ? 1 : -1);
    Settle(*bench.history);
    clock.Stop();
  }
  state.counters["slowest_ms"] = clock.SlowestMs();
}
BENCHMARK(BM_HistoryZoomStep)->Unit(benchmark::kMillisecond);

// Zoomed to about a day and a half, the chart dragged 40 pixels a step,
// twenty steps one way, then back.
void BM_HistoryPanStep(benchmark::State& state) {
  HistoryBench bench = OpenHistory(state);
  if (!bench.history) return;
  zarvo::HistoryChart& chart = *bench.chart;
  const QPoint middle = ChartMiddle(chart);
  for (int i = 0; i < 17; ++i) Wheel(chart, middle, 1);
  Settle(*bench.history);
  const QPoint start = middle - QPoint(400, 0);
  QMouseEvent press(QEvent::MouseButtonPress, start, chart.mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&chart, &press);
  constexpr int kStepPx = 40;
  constexpr int kStepsEachWay = 20;
  StepClock clock;
  int step = 0;
  int offset = 0;
  for (auto _ : state) {
    clock.Start();
    offset += step++ % (2 * kStepsEachWay) < kStepsEachWay ? kStepPx : -kStepPx;
    const QPoint at = start + QPoint(offset, 0);
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    Settle(*bench.history);
    clock.Stop();
  }
  state.counters["slowest_ms"] = clock.SlowestMs();
  state.counters["view_hours"] = chart.View().Width() / 3600;
}
BENCHMARK(BM_HistoryPanStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const auto folder = std::filesystem::temp_directory_path() / "zarvo-window-bench";
  std::filesystem::create_directories(folder);
  BenchFolder() = folder;
  for (std::uint64_t seed : {1, 2}) {
    auto& path = LogPaths()[seed - 1];
    path = folder / ("pass1000-" + std::to_string(seed) + ".kss");
    std::ofstream out(path, std::ios::binary);
    zarvo::WriteSampleLog(out,
                          zarvo::SampleLogOptions{.frames = 1000, .noise = true, .seed = seed});
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
