// Window speed with a full table: a channel click, a selector step, a
// 1000-frame load and start-up, and the chart's read-out, zoom and overlay,
// each painted, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/sample_log.h"
#include "ui/form1.h"
#include "ui/trend_chart.h"

namespace {

// Two different 1000-frame passes, chosen in turn, so every load redraws.
std::array<std::filesystem::path, 2>& LogPaths() {
  static std::array<std::filesystem::path, 2> paths;
  return paths;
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
void Settle(zarvo::Form1& form) {
  QCoreApplication::processEvents();
  form.repaint();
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
void BM_LiveFrameToScreen(benchmark::State& state) {
  QTcpServer tnc;
  tnc.listen(QHostAddress::LocalHost, 0);
  const auto folder = std::filesystem::temp_directory_path() / "zarvo-live-bench";
  std::filesystem::create_directories(folder);
  zarvo::CommandSeams seams = AnsweringSeams();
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
BENCHMARK(BM_LiveFrameToScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const auto folder = std::filesystem::temp_directory_path() / "zarvo-window-bench";
  std::filesystem::create_directories(folder);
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
