// Window speed with a full table: a channel click, a selector step, a
// 1000-frame load and start-up, each painted, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/sample_log.h"
#include "ui/form1.h"

namespace {

// Two different 1000-frame passes, chosen in turn, so every load redraws.
std::array<std::filesystem::path, 2>& LogPaths() {
  static std::array<std::filesystem::path, 2> paths;
  return paths;
}

zarvo::CommandSeams AnsweringSeams() {
  return zarvo::CommandSeams{
      .choose_log_files =
          [turn = 0](QWidget*) mutable {
            const auto& path = LogPaths()[turn++ % 2];
            return std::optional<QStringList>(QStringList{QString::fromStdString(path.string())});
          },
      .show_message = [](QWidget*, const zarvo::MessageRequest&) {},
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

void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    zarvo::Form1 form(AnsweringSeams(), QStringLiteral("/nonexistent"));
    form.show();
    Settle(form);
  }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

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
