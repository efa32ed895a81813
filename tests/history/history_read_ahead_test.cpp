/*
 * Tests read-ahead for the history view. The fixture writes about 16,000 generated frames to a
 * log, imports them, and reads history with a frame budget of 3000. Each test asks NextReadAhead
 * for the next piece, reads it with ReadHistoryPiece and hands it to Keep. The tests check three
 * things: zoom and pan steps from a view find their piece already held; SamplesAtHand serves the
 * finest level held; and kept pieces are bounded, with the least recently used one evicted first.
 * Level() reports what the latest SamplesAtHand call used.
 */
#include "history/history_read_ahead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "archive/archive_import.h"
#include "archive/archive_test_support.h"
#include "support/kiss_log_builder.h"
#include "tools/sample_log.h"

namespace zarvo {
namespace {

using testing::TempFolder;

constexpr int kBatteryVoltage = 3;
// Each view is drawn over kColumns columns. kStep is the wheel zoom factor, and 1/kStep zooms the
// other way.
constexpr int kColumns = 400;
constexpr double kStep = 0.8;

// Some 130 generated passes over eight days.
class HistoryReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::ofstream log(folder_ / "passes.kss", std::ios::binary);
      WriteSampleLog(log, {.frames = 16'000, .seed = 5});
    }
    archive_ = testing::OpenForWriting(folder_ / "archive.sqlite");
    ASSERT_TRUE(ImportLog(*archive_, folder_ / "passes.kss").Kept());
    // With this budget, the cases below expect a 2% slice of the period to ask for frames and a
    // 20% slice to ask for buckets.
    auto read = HistoryData::Read(*archive_, {}, /*frame_budget=*/3000);
    ASSERT_EQ(read.error, std::nullopt);
    data_ = std::move(read.value);
    // Dereferenced without a check, because the import just kept frames. whole_ ends one second
    // past the last frame so that frame lies inside it.
    const FrameTimes times = *data_->Times();
    whole_ = {static_cast<double>(times.first.time_since_epoch().count()),
              static_cast<double>(times.last.time_since_epoch().count()) + 1};
  }

  ViewBounds Bounds() const { return {.whole = {whole_.from, whole_.to}, .narrowest = 60}; }
  // Maps fractions of the whole period to a span; Part(0.5, 0.52) is its 2% slice starting at the
  // middle.
  TimeSpan Part(double from, double to) const {
    return {whole_.from + whole_.Width() * from, whole_.from + whole_.Width() * to};
  }
  // Reads ahead around `view` as the window does, until all is at hand.
  int ReadAllAhead(TimeSpan view) {
    int reads = 0;
    // Reads and keeps pieces until NextReadAhead has nothing left to ask for. Each piece is read
    // against the data's Range. More than 10 reads is reported as a failure and stops the loop.
    while (const auto next = NextReadAhead(*data_, view, kColumns, Bounds(), kStep)) {
      auto piece = ReadHistoryPiece(*archive_, data_->Range(), *next);
      EXPECT_EQ(piece.error, std::nullopt);
      data_->Keep(std::move(piece.value));
      if (++reads > 10) {
        ADD_FAILURE() << "reads on and on";
        break;
      }
    }
    return reads;
  }

  const TempFolder folder_;
  std::unique_ptr<Archive> archive_;
  std::optional<HistoryData> data_;
  TimeSpan whole_;
};

// Once read ahead around a view, a wheel step in or out around any point of
// it, and a pan of up to half a view, find their piece at hand.
TEST_F(HistoryReadAheadTest, AStepFromAViewFindsItsPieceAtHand) {
  struct Case {
    const char* name;
    TimeSpan view;
    HistoryLevel level;
  };
  const Case cases[] = {
      {"buckets", Part(0.3, 0.6), HistoryLevel::kBuckets},
      {"frames", Part(0.5, 0.52), HistoryLevel::kFrames},
      {"buckets around frames", Part(0.4, 0.6), HistoryLevel::kBuckets},
      {"at the period's end", Part(0.8, 1), HistoryLevel::kBuckets},
  };
  for (const Case& c : cases) {
    // Dropping every piece makes each case start from nothing held, as the next assertions rely
    // on.
    data_->ForgetPieces();
    ASSERT_EQ(data_->ReadFor(c.view, kColumns).level, c.level) << c.name;
    EXPECT_FALSE(data_->Holds(c.level, c.view)) << c.name;
    EXPECT_GT(ReadAllAhead(c.view), 0) << c.name;
    const AxisSpan shown{c.view.from, c.view.to};
    std::vector<AxisSpan> steps;
    // Zooms in and out around the start, 30%, the middle and the end of the view, then pans half a
    // view each way within the whole period.
    for (const double at : {0.0, 0.3, 0.5, 1.0}) {
      const double point = c.view.from + c.view.Width() * at;
      steps.push_back(ZoomAround(shown, point, kStep, Bounds()));
      steps.push_back(ZoomAround(shown, point, 1 / kStep, Bounds()));
    }
    steps.push_back(PanBy(shown, -c.view.Width() / 2, Bounds().whole));
    steps.push_back(PanBy(shown, c.view.Width() / 2, Bounds().whole));
    for (const AxisSpan& step : steps) {
      const TimeSpan view{step.lower, step.upper};
      const HistoryLevel wanted = data_->ReadFor(view, kColumns).level;
      // A step that wants kSegments passes without a held piece; the next test shows that is the
      // level served before anything is read.
      EXPECT_TRUE(wanted == HistoryLevel::kSegments || data_->Holds(wanted, view))
          << c.name << ": " << view.from << " to " << view.to;
    }
  }
}

// What is at hand is shown as finely as it allows, and what the view wants,
// once read, gives what reading it at once gives.
TEST_F(HistoryReadAheadTest, ShowsWhatIsAtHandUntilTheViewsPieceComes) {
  const std::vector<int> channels{kBatteryVoltage};
  const TimeSpan frames_view = Part(0.5, 0.52);
  const TimeSpan buckets_view = Part(0.4, 0.6);
  data_->SamplesAtHand(channels, frames_view, kColumns);
  EXPECT_EQ(data_->Level(), HistoryLevel::kSegments) << "nothing read yet";

  const HistoryRead buckets = data_->ReadFor(buckets_view, kColumns);
  // The buckets piece spans 40% to 60%, so it covers the frames view and serves it at bucket level
  // until frames arrive.
  data_->Keep(ReadHistoryPiece(*archive_, data_->Range(), buckets).value);
  data_->SamplesAtHand(channels, frames_view, kColumns);
  EXPECT_EQ(data_->Level(), HistoryLevel::kBuckets) << "the buckets around it, short of frames";

  const HistoryRead frames = data_->ReadFor(frames_view, kColumns);
  ASSERT_EQ(frames.level, HistoryLevel::kFrames);
  data_->Keep(ReadHistoryPiece(*archive_, data_->Range(), frames).value);
  const std::vector<HistoryPoint> got =
      HistoryPoints(data_->SamplesAtHand(channels, frames_view, kColumns), frames_view, kColumns);
  EXPECT_EQ(data_->Level(), HistoryLevel::kFrames);

  auto direct = HistoryData::Read(*archive_, {}, 3000);
  // A fresh HistoryData reads the view's samples straight from the archive, as reference for what
  // the read-ahead pieces give.
  const auto want_samples = direct.value.SamplesFor(*archive_, channels, frames_view, kColumns);
  ASSERT_EQ(want_samples.error, std::nullopt);
  const std::vector<HistoryPoint> want = HistoryPoints(want_samples.value, frames_view, kColumns);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_FALSE(got.empty());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first) << i;
    EXPECT_EQ(got[i].values[0].mean, want[i].values[0].mean) << i;
  }
}

// No more pieces are kept than a view and its neighbours need; the one used
// longest ago goes first.
TEST_F(HistoryReadAheadTest, KeepsTheLastPiecesUsed) {
  const std::vector<int> channels{kBatteryVoltage};
  std::vector<TimeSpan> views;
  // Makes kKept+1 views, each 2% wide and starting 10% apart, so no two overlap.
  for (std::size_t i = 0; i <= HistoryPieces::kKept; ++i) {
    views.push_back(Part(0.1 * static_cast<double>(i), 0.1 * static_cast<double>(i) + 0.02));
  }
  for (std::size_t i = 0; i < HistoryPieces::kKept; ++i) {
    data_->Keep(
        ReadHistoryPiece(*archive_, data_->Range(), {HistoryLevel::kFrames, views[i]}).value);
  }
  // Touching views[0] leaves views[1] as the least recently used, so keeping one more piece evicts
  // it.
  data_->SamplesAtHand(channels, views[0], kColumns);  // the first used again
  data_->Keep(
      ReadHistoryPiece(*archive_, data_->Range(), {HistoryLevel::kFrames, views.back()}).value);
  EXPECT_TRUE(data_->Holds(HistoryLevel::kFrames, views[0]));
  EXPECT_FALSE(data_->Holds(HistoryLevel::kFrames, views[1]));
  EXPECT_TRUE(data_->Holds(HistoryLevel::kBuckets, views.back())) << "frames serve buckets";
  // A span that was never read is not held at either level.
  EXPECT_FALSE(data_->Holds(HistoryLevel::kFrames, Part(0.5, 0.6)));
}

}  // namespace
}  // namespace zarvo
