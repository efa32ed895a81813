/*
 * Checks how frames are grouped into passes. PassGrouper numbers frames fed to it in time order,
 * starting a new pass after a gap of more than twenty minutes or, given a PassRule of predicted
 * passes, along those passes' windows. Archive::Passes groups archived frames within a time range
 * this way and reports each pass's times, frames, sources and elevation. WithMissedPasses then
 * adds predicted passes that heard no frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "archive/archive.h"
#include "archive/pass_grouping.h"
#include "archive/pass_list.h"
#include "archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using std::chrono::seconds;
using testing::ClockedBytes;
using testing::FrameText;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// 08:00:00 UTC on 2017-05-07; every offset below counts in seconds from here.
const UtcSeconds kStart{std::chrono::sys_days{std::chrono::year{2017} / 5 / 7} +
                        std::chrono::hours{8}};

// Next returns the pass number of each time fed to it. A gap of exactly 1200 seconds stays in the
// pass, 1201 starts the next one, and equal times always stay together.
TEST(PassGrouper, StartsAPassAfterAGapOfMoreThanTwentyMinutes) {
  struct Case {
    const char* name;
    std::vector<int> offsets;  // seconds after the first frame, in time order
    std::vector<int> want;
  };
  const Case cases[] = {
      {"exactly 20 minutes apart: the same pass", {0, 1200}, {1, 1}},
      {"20 minutes and a second: a new pass", {0, 1201}, {1, 2}},
      {"a long pass of short gaps", {0, 600, 1200, 1800, 2400}, {1, 1, 1, 1, 1}},
      {"frames of one second", {0, 0, 0, 5000, 5000}, {1, 1, 1, 2, 2}},
      {"three passes", {0, 10, 1300, 1310, 9000}, {1, 1, 2, 2, 3}},
  };
  for (const Case& row : cases) {
    PassGrouper grouper;
    std::vector<int> got;
    for (const int offset : row.offsets) got.push_back(grouper.Next(kStart + seconds{offset}));
    EXPECT_EQ(got, row.want) << row.name;
  }
}

TEST(PassGrouper, FollowsThePredictedPassesAndTheGapsOutsideThem) {
  // Windows 480..1320 and 1380..1720 seconds after kStart.
  const PassRule rule({{kStart + seconds{600}, kStart + seconds{1200}, 30},
                       {kStart + seconds{1500}, kStart + seconds{1600}, 5}});
  struct Case {
    const char* name;
    std::vector<int> offsets;
    std::vector<int> want;
  };
  // Trace: 1300 and 1400 are only 100 seconds apart, but 1300 falls in the first window and 1400
  // in the second, so they are two passes. Outside every window gaps rule: 3000 to 4200 is 1200
  // seconds, the same pass, while 4200 to 5401 is 1201, a new one.
  const Case cases[] = {
      {"two minutes before AOS to two after LOS: one pass", {480, 900, 1320}, {1, 1, 1}},
      {"a second before the window: a pass of its own", {479, 480}, {1, 2}},
      {"a second after the window: a pass of its own", {1320, 1321}, {1, 2}},
      {"the next predicted pass, a minute later", {1300, 1400}, {1, 2}},
      {"outside every predicted pass: by gaps", {3000, 4200, 5401}, {1, 1, 2}},
  };
  for (const Case& row : cases) {
    PassGrouper grouper(rule);
    std::vector<int> got;
    for (const int offset : row.offsets) got.push_back(grouper.Next(kStart + seconds{offset}));
    EXPECT_EQ(got, row.want) << row.name;
  }
}

// Frames heard at the given times from the given sources, then queried.
class PassesTest : public ::testing::Test {
 protected:
  void SetUp() override { archive_ = OpenForWriting(folder_ / "archive.sqlite"); }

  // Writes one frame in a batch and commit of its own, stamped `offset` seconds after kStart.
  void Hear(int offset, const std::string& source, int tag = 0) {
    ArchiveBatch batch(*archive_);
    const std::string stamp = UtcStampText(kStart + seconds{offset});
    // Each frame its own payload: the offset in bytes 1 and 8 to 10, and a tag.
    auto bytes = ClockedBytes(8, 0, 0, offset & 255);
    bytes[7] = offset >> 8 & 255;
    bytes[8] = offset >> 16 & 255;
    bytes[9] = tag;
    batch.Add({FrameText(PayloadDigits(bytes)), stamp, source, false});
    ASSERT_EQ(batch.Commit(), std::nullopt);
  }

  TempFolder folder_;
  std::unique_ptr<Archive> archive_;
};

TEST_F(PassesTest, TellsEachPassWithItsTimesFramesAndSources) {
  Hear(0, "b.kss");
  Hear(1200, "a.kss");
  Hear(1200 + 1201, "a.kss");
  Hear(1200 + 1201 + 30, "tnc 127.0.0.1:8001");
  Hear(1200 + 1201 + 30, "a.kss", 1);  // the same second, another frame

  // Trace: 0 and 1200 are exactly 20 minutes apart, forming pass 1. 2401 comes 1201 seconds later
  // and starts pass 2, with the two different frames at 2431. Sources come out sorted and without
  // repeats.
  const auto passes = archive_->Passes({});
  ASSERT_EQ(passes.error, std::nullopt);
  ASSERT_EQ(passes.value.size(), 2u);
  const Pass& first = passes.value[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.start, kStart);
  EXPECT_EQ(first.end, kStart + seconds{1200});
  EXPECT_EQ(first.frames, 2);
  EXPECT_EQ(first.sources, (std::vector<std::string>{"a.kss", "b.kss"}));
  const Pass& second = passes.value[1];
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.start, kStart + seconds{2401});
  EXPECT_EQ(second.end, kStart + seconds{2431});
  EXPECT_EQ(second.frames, 3);
  EXPECT_EQ(second.sources, (std::vector<std::string>{"a.kss", "tnc 127.0.0.1:8001"}));
}

TEST_F(PassesTest, NumbersPassesWithinTheRangeAsked) {
  // Gaps give three passes: {0, 60}, {5000, 5060} and {10000}.
  for (const int offset : {0, 60, 5000, 5060, 10000}) Hear(offset, "a.kss");
  struct Case {
    const char* name;
    TimeRange range;
    std::vector<long long> want_frames;  // per pass
  };
  const Case cases[] = {
      {"all", {}, {2, 2, 1}},
      {"from the second pass on", {kStart + seconds{5000}, {}}, {2, 1}},
      {"up to, without, the last frame of the second pass", {{}, kStart + seconds{5060}}, {2, 1}},
      {"a pass cut in half", {kStart + seconds{60}, kStart + seconds{5001}}, {1, 1}},
      {"none", {kStart + seconds{20000}, {}}, {}},
  };
  // The range end excludes its own second, so ending at 5060 drops that frame and 10000. A range
  // starting inside a pass cuts it, and numbering restarts at 1 within each range.
  for (const Case& row : cases) {
    const auto passes = archive_->Passes(row.range);
    std::vector<long long> frames;
    for (const Pass& pass : passes.value) frames.push_back(pass.frames);
    EXPECT_EQ(frames, row.want_frames) << row.name;
    if (!passes.value.empty()) {
      EXPECT_EQ(passes.value.front().number, 1) << row.name;
    }
  }
}

TEST_F(PassesTest, TellsPredictedPassesWithTheirElevationAndThoseMissed) {
  for (const int offset : {0, 60, 3000, 9000}) Hear(offset, "a.kss");
  // Each window reaches two minutes past its predicted pass. The first window, -150 to 420, holds
  // frames 0 and 60, so that pass takes elevation 61.25, while 3000 and 9000 fall in no window and
  // have none.
  const PassRule rule({{kStart - seconds{30}, kStart + seconds{300}, 61.25},
                       {kStart + seconds{5000}, kStart + seconds{5600}, 8},
                       {kStart + seconds{8000}, kStart + seconds{8600}, 40},
                       {kStart + seconds{14000}, kStart + seconds{14600}, 12}});
  const auto heard = archive_->Passes({}, rule);
  ASSERT_EQ(heard.error, std::nullopt);
  struct Want {
    UtcSeconds start;
    long long frames;
    std::optional<double> max_elevation;
  };
  const auto check = [](const std::vector<Pass>& got, const std::vector<Want>& want,
                        const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].number, static_cast<int>(i + 1)) << name << ", pass " << i;
      EXPECT_EQ(got[i].start, want[i].start) << name << ", pass " << i;
      EXPECT_EQ(got[i].frames, want[i].frames) << name << ", pass " << i;
      EXPECT_EQ(got[i].max_elevation, want[i].max_elevation) << name << ", pass " << i;
    }
  };
  check(heard.value,
        {{kStart, 2, 61.25}, {kStart + seconds{3000}, 1, {}}, {kStart + seconds{9000}, 1, {}}},
        "heard");
  // With a floor of 10 degrees, empty passes are added at 8000 (40) and 14000 (12) but not at 5000
  // (8). Added passes start at the predicted start, not at the window's, and all passes are
  // renumbered in time order.
  check(WithMissedPasses(heard.value, rule, {}, 10),
        {{kStart, 2, 61.25},
         {kStart + seconds{3000}, 1, {}},
         {kStart + seconds{8000}, 0, 40},
         {kStart + seconds{9000}, 1, {}},
         {kStart + seconds{14000}, 0, 12}},
        "missed above 10 degrees");
  // A range of 4000 to 9000 with no floor adds 5000 and 8000, while 14000 lies outside the range.
  check(WithMissedPasses(heard.value, rule, {kStart + seconds{4000}, kStart + seconds{9000}}, 0),
        {{kStart, 2, 61.25},
         {kStart + seconds{3000}, 1, {}},
         {kStart + seconds{5000}, 0, 8},
         {kStart + seconds{8000}, 0, 40},
         {kStart + seconds{9000}, 1, {}}},
        "missed within a range");
}

}  // namespace
}  // namespace zarvo
