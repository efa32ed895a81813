/*
 * Checks that per-pass and per-day channel statistics, read from the archive's kept segments,
 * match statistics rebuilt frame by frame. The check runs after every batch of a randomised,
 * out-of-order import, and a second test checks that segment figures survive encoding and
 * decoding. FrameByFrame walks the archive's frames and opens a new group whenever the pass number
 * or UTC day changes. The main test compares its groups field by field with ChannelStatsOf, for
 * four ranges, both groupings and two channels. Each seed gives a repeatable run, so a failing
 * seed can be run again alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "archive/channel_stats.h"
#include "archive/segment.h"
#include "archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using std::chrono::seconds;
using testing::FrameText;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// 2017-05-07 23:30:00: passes around midnight cross into the next day.
const UtcSeconds kStart{std::chrono::sys_days{std::chrono::year{2017} / 5 / 7} +
                        std::chrono::hours{23} + std::chrono::minutes{30}};

// Statistics the plain way, frame by frame, to hold the kept segments to.
std::vector<ChannelStats> FrameByFrame(const Archive& archive, int channel, StatsGrouping grouping,
                                       const TimeRange& range) {
  // stats and sums grow together: sums[i] holds the running total of stats[i] until the means are
  // taken after the walk.
  std::vector<ChannelStats> stats;
  std::vector<double> sums;
  // The key of the group being filled; -1 stands for no group yet, so the first stamped frame
  // opens one.
  long long group = -1;
  archive.ForEachFrame(range, [&](const ArchivedFrame& frame) {
    // Frames without a UTC stamp belong to no pass or day, so they are left out here;
    // ChannelStatsOf must leave them out as well for the counts to agree.
    if (!frame.utc) return;
    const auto day = std::chrono::floor<std::chrono::days>(*frame.utc);
    // A group ends whenever the key changes between consecutive frames, so this relies on
    // ForEachFrame giving frames in time order. For example, frames at 23:59:50 and 00:00:10 land
    // in different day groups, though they may share a pass.
    const long long key =
        grouping == StatsGrouping::kPass ? frame.pass : day.time_since_epoch().count();
    // payload_byte counts from 1, and 0 means the channel reads no payload byte, in which case
    // ShownValue is given 0.
    const int byte = kChannels[channel].payload_byte;
    const double value = ShownValue(channel, byte == 0 ? 0 : frame.raw_bytes[byte - 1]);
    if (key != group) {
      group = key;
      // A pass group starts at its first frame's stamp and a day group at midnight UTC. frames
      // starts at 0 and is counted below, and min and max start at the first value so the updates
      // stay exact.
      stats.push_back(
          {grouping == StatsGrouping::kPass ? *frame.utc : UtcSeconds{day}, 0, value, value, 0});
      sums.push_back(0);
    }
    ++stats.back().frames;
    stats.back().min = std::min(stats.back().min, value);
    stats.back().max = std::max(stats.back().max, value);
    sums.back() += value;
  });
  // Every group was opened by a frame, so frames is at least 1 and the division never divides by
  // zero.
  for (std::size_t i = 0; i < stats.size(); ++i) {
    stats[i].mean = sums[i] / static_cast<double>(stats[i].frames);
  }
  return stats;
}

// Frames arrive in batches out of order, some again with an earlier stamp
// (which moves the frame), some with no stamp (on the on-board clock), with
// gaps on both sides of 20 minutes and passes across midnight. After each
// batch the kept segments and buckets must give what the frames give.
TEST(Segments, StatisticsFromSegmentsMatchThoseFromTheFrames) {
  // Four fixed seeds make every run repeatable while trying several import orders.
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Frame times: bursts separated by gaps of exactly 20 minutes, a second
    // more, or a long while.
    std::vector<int> offsets;
    int offset = 0;
    // Within a burst, frames step by 0 to 600 seconds in multiples of 150, so equal times occur.
    // After each burst the gap is added on top of the last step. For example, two frames stepping
    // 150 then 300, followed by a gap of 1200, put the next burst's first frame at 150 + 300 +
    // 1200 = 1650.
    for (int burst = 0; burst < 12; ++burst) {
      for (int i = between(1, 6); i > 0; --i) {
        offsets.push_back(offset);
        offset += between(0, 4) * 150;
      }
      const int gaps[] = {1200, 1201, 4000};
      offset += gaps[between(0, 2)];
    }
    // Shuffling makes import order differ from time order, so segments must take in frames that
    // fall before, between or after those already kept.
    std::shuffle(offsets.begin(), offsets.end(), random);

    const TempFolder folder;
    const auto archive = OpenForWriting(folder / "archive.sqlite");
    ASSERT_NE(archive, nullptr);
    std::size_t next = 0;
    int tag = 0;
    std::vector<std::pair<std::string, UtcSeconds>> sent;
    while (next < offsets.size()) {
      // Each batch holds one to eight new frames plus up to two re-sends, and it must commit
      // without error before the statistics are compared.
      ArchiveBatch batch(*archive);
      for (int i = between(1, 8); i > 0 && next < offsets.size(); --i, ++next) {
        const UtcSeconds time = kStart + seconds{offsets[next]};
        auto bytes = testing::ClockedBytes(0, 0, 0, ++tag);
        // The on-board clock says when it was sent; a stamp comes later.
        const auto day = std::chrono::floor<std::chrono::days>(time);
        const std::chrono::year_month_day date{day};
        const std::chrono::hh_mm_ss clock{time - day};
        // Bytes 1 to 4 carry the second, minute, hour and day of month of the frame's true time,
        // so the on-board clock agrees with the time the frame was sent.
        bytes[1] = static_cast<int>(clock.seconds().count());
        bytes[2] = static_cast<int>(clock.minutes().count());
        bytes[3] = static_cast<int>(clock.hours().count());
        bytes[4] = static_cast<int>(static_cast<unsigned>(date.day()));
        // Two further payload bytes take random values, so channel values differ from frame to
        // frame.
        bytes[9] = between(0, 255);
        bytes[11] = between(0, 255);
        const std::string text = FrameText(PayloadDigits(bytes));
        if (between(0, 3) == 0) {
          batch.Add({text, "", "a.kss", false});
        } else {
          batch.Add({text, UtcStampText(time + seconds{between(0, 3000)}), "a.kss", false});
        }
        sent.push_back({text, time});
      }
      // Another station heard some frames earlier: they move back in time.
      for (int i = between(0, 2); i > 0; --i) {
        // A re-send may pick any frame sent so far, including one from this same batch. It is
        // stamped with the frame's true time, which is never later than its first stamp, since
        // that stamp added 0 to 3000 seconds.
        const auto& [text, time] = sent[between(0, static_cast<int>(sent.size()) - 1)];
        batch.Add({text, UtcStampText(time), "b.kss", false});
      }
      // Commit gives back a description of the failure; nullopt means the batch was written.
      ASSERT_EQ(batch.Commit(), std::nullopt);
      // Buckets are checked after every batch, not only at the end, so a wrong incremental update
      // shows at the batch that made it.
      testing::ExpectBucketsOfTheFrames(
          *archive, "seed " + std::to_string(seed) + ", batch ending " + std::to_string(next));

      // The ranges are: no bounds, from the first shuffled offset on, up to one second past it,
      // and a window around it. offsets[0] is random after the shuffle, so each seed cuts the
      // groups at a different place.
      const TimeRange ranges[] = {
          {},
          {kStart + seconds{offsets[0]}, {}},
          {{}, kStart + seconds{offsets[0] + 1}},
          {kStart + seconds{offsets[0] / 2}, kStart + seconds{offsets[0] + 2000}},
      };
      for (const TimeRange& range : ranges) {
        for (const StatsGrouping grouping : {StatsGrouping::kPass, StatsGrouping::kDay}) {
          for (const int channel : {3, 5}) {
            // Both sides get the same range, so a difference can only come from how segments are
            // kept, not from filtering.
            const auto got = ChannelStatsOf(*archive, channel, grouping, range);
            ASSERT_EQ(got.error, std::nullopt);
            const auto want = FrameByFrame(*archive, channel, grouping, range);
            ASSERT_EQ(got.value.size(), want.size())
                << "seed " << seed << ", batch ending " << next;
            for (std::size_t i = 0; i < want.size(); ++i) {
              EXPECT_EQ(got.value[i].start, want[i].start) << "seed " << seed << ", group " << i;
              EXPECT_EQ(got.value[i].frames, want[i].frames) << "seed " << seed << ", group " << i;
              EXPECT_EQ(got.value[i].min, want[i].min) << "seed " << seed << ", group " << i;
              EXPECT_EQ(got.value[i].max, want[i].max) << "seed " << seed << ", group " << i;
              // Min, max, counts and starts must match exactly, but means come from sums added up
              // in different ways, so they only need to agree within 1e-9.
              EXPECT_NEAR(got.value[i].mean, want[i].mean, 1e-9)
                  << "seed " << seed << ", group " << i;
            }
          }
        }
      }
    }
  }
}

TEST(Segments, FiguresSurviveTheirEncoding) {
  // Each channel gets its own figures, with a negative min, a max near the top of double's range
  // and multiples of 0.1 that a double cannot hold exactly. A lossy encoding, or one that mixes up
  // channels, therefore shows.
  std::array<SegmentFigures, kChannelCount> figures{};
  for (int channel = 0; channel < kChannelCount; ++channel) {
    figures[channel] = {-1.5 * channel, 1e300 / (channel + 1), 0.1 * channel};
  }
  const auto decoded = DecodeFigures(EncodeFigures(figures));
  ASSERT_TRUE(decoded.has_value());
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Exact equality: the encoding must keep each double bit for bit.
    EXPECT_EQ((*decoded)[channel].min, figures[channel].min) << channel;
    EXPECT_EQ((*decoded)[channel].max, figures[channel].max) << channel;
    EXPECT_EQ((*decoded)[channel].sum, figures[channel].sum) << channel;
  }
  // A string too short for all the channels' figures decodes to nullopt.
  EXPECT_FALSE(DecodeFigures("short").has_value());
}

}  // namespace
}  // namespace zarvo
