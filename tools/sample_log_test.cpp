/*
 * Checks that generated sample logs survive a round trip through the decoder's loader. The packets
 * handed to the ForEachSamplePacket callback must add up to exactly the bytes WriteSampleLog
 * produces, and loading those bytes into a FrameTable must give back the same stamps and payloads,
 * up to the table's capacity. Other tests check that the decoded values look like a plausible
 * power system, and that the checked-in example files still match the generator's output for the
 * example options. A further test checks that the text-stamped and time-frame-stamped examples
 * load identically. TempLog puts each log in a file because the loader reads from a path.
 */
#include "tools/sample_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/channel_table.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "decoder/utc_time.h"

namespace zarvo {
namespace {

// The options the checked-in example was made with (see tools/README.md).
SampleLogOptions ExampleOptions() {
  // Both checked-in examples were made from these exact values, so changing any field makes both
  // reproducibility tests fail until the files are regenerated.
  SampleLogOptions options;
  options.frames = 120;
  options.noise = true;
  options.seed = 22;
  return options;
}

std::string MakeLog(const SampleLogOptions& options) {
  std::ostringstream out;
  WriteSampleLog(out, options);
  return out.str();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempLog {
 public:
  // The process id keeps concurrent test processes apart. Within one process every TempLog gets
  // the same path, so only one may exist at a time, as each loop iteration here ensures.
  explicit TempLog(const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("sample_log_test_" + std::to_string(::getpid()) + ".kss")) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempLog() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Seconds of a stamp or of an on-board clock text ("2017/05/07 08:40:00").
long long Seconds(std::string text) {
  // On-board clock text uses slashes, so "2017/05/07 08:40:00" becomes "2017-05-07 08:40:00", the
  // form StampUtc parses.
  for (char& c : text) {
    if (c == '/') c = '-';
  }
  const auto time = StampUtc(text);
  EXPECT_TRUE(time) << text;
  // A parse failure is recorded by EXPECT_TRUE, and 0 lets the caller's arithmetic carry on
  // instead of aborting the test.
  return time ? time->time_since_epoch().count() : 0;
}

TEST(SampleLog, DecodesIntoThePacketsItWasMadeOf) {
  struct Case {
    std::string name;
    SampleLogOptions options;
  };
  SampleLogOptions plain;
  plain.frames = 150;
  plain.seed = 3;
  SampleLogOptions noisy = plain;
  noisy.noise = true;
  noisy.frames = 400;
  SampleLogOptions beyond_table;  // more telemetry than the table keeps
  beyond_table.min_bytes = 250'000;
  beyond_table.noise = true;
  beyond_table.seed = 11;
  // Copied from beyond_table so the only difference between the two cases is the stamping style.
  SampleLogOptions time_frames = beyond_table;  // stamped as other decoders stamp
  time_frames.stamps = SampleStamps::kTimeFrames;
  const Case cases[] = {{"plain", plain},
                        {"noisy", noisy},
                        {"beyond the table", beyond_table},
                        {"time frames", time_frames}};

  for (const Case& row : cases) {
    std::vector<SamplePacket> telemetry;
    std::string bytes;
    std::string last_stamp;
    const SampleLogSummary summary =
        ForEachSamplePacket(row.options, [&](const SamplePacket& packet, std::string_view kiss) {
          // Concatenating every packet's KISS bytes must reproduce WriteSampleLog's output byte
          // for byte, which shows that the callback sees the whole log in order.
          bytes += kiss;
          last_stamp = packet.stamp;
          if (packet.telemetry) telemetry.push_back(packet);
        });
    ASSERT_EQ(bytes, MakeLog(row.options)) << row.name;
    ASSERT_EQ(summary.telemetry_frames, static_cast<int>(telemetry.size())) << row.name;
    // Headers holding FEND or FESC bytes: the payload only lines up if they are un-escaped.
    ASSERT_GT(summary.escaped_headers, 0) << row.name;
    // Noise packets appear exactly when the noise option is set.
    EXPECT_EQ(summary.noise_frames > 0, row.options.noise) << row.name;
    // With min_bytes set, frames is ignored and the log only has to reach the byte target;
    // otherwise the telemetry count must equal frames exactly.
    if (row.options.min_bytes > 0) {
      EXPECT_GE(summary.bytes, row.options.min_bytes) << row.name;
    } else {
      EXPECT_EQ(summary.telemetry_frames, row.options.frames) << row.name;
    }

    const TempLog log(bytes);
    FrameTable table;
    LogLoader loader(table);
    const LogRead read = loader.ReadKissFile(log.path());
    ASSERT_FALSE(read.error) << row.name;
    // With N telemetry frames and capacity C, the table keeps min(N, C) and the loader counts the
    // remaining N - min(N, C) in not_kept.
    const int kept = std::min<int>(summary.telemetry_frames, FrameTable::kCapacity);
    ASSERT_EQ(table.FrameCount(), kept) << row.name;
    EXPECT_EQ(read.not_kept, summary.telemetry_frames - kept) << row.name;
    // last_stamp is updated for noise packets too, so the loader's stamp text must track the last
    // packet of any kind.
    EXPECT_EQ(loader.StampText(), last_stamp) << row.name;
    // Frames is 1-based, and frame n pairs with telemetry[n - 1], so the table must keep the
    // earliest frames in arrival order.
    for (int n = 1; n <= kept; ++n) {
      const FrameRecord& record = table.Frames(n);
      const SamplePacket& packet = telemetry[n - 1];
      ASSERT_EQ(record.Stamp(), packet.stamp) << row.name << ", frame " << n;
      ASSERT_EQ(record.Payload, packet.payload) << row.name << ", frame " << n;
    }
  }
}

TEST(SampleLog, ValuesLookLikeAPowerSystem) {
  SampleLogOptions options;
  options.min_bytes = 100'000;  // several passes
  options.seed = 5;
  const TempLog log(MakeLog(options));
  FrameTable table;
  ASSERT_FALSE(LogLoader(table).ReadKissFile(log.path()).error);
  ASSERT_GT(table.FrameCount(), 500);

  constexpr int kBatteryVoltage = 3;
  constexpr int kTemperatures[] = {1, 2, 4, 23, 24, 25, 26};
  constexpr int kCounters[] = {8, 9, 28, 30, 32};
  double voltage_sum = 0;
  for (int n = 1; n <= table.FrameCount(); ++n) {
    const FrameRecord& record = table.Frames(n);
    const double volts = record.Value[kBatteryVoltage];
    voltage_sum += volts;
    // Each frame must be within 0.25 V of 7.4, and the mean checked at the end must be within 0.1.
    EXPECT_NEAR(volts, 7.4, 0.25) << "frame " << n;
    for (const int channel : kTemperatures) {
      EXPECT_GE(record.Value[channel], 10) << kChannels[channel].name << ", frame " << n;
      EXPECT_LE(record.Value[channel], 40) << kChannels[channel].name << ", frame " << n;
    }
    // The on-board clock runs within a minute of the station's.
    EXPECT_NEAR(Seconds(record.ObcTime), Seconds(record.Stamp()), 60) << "frame " << n;
    // The first frame has no predecessor to compare gaps or counters against.
    if (n == 1) continue;
    const FrameRecord& previous = table.Frames(n - 1);
    // The gap is in whole seconds and must be positive, so no two telemetry frames may share a
    // station second. Gaps under 60 s count as the same pass.
    const long long gap = Seconds(record.Stamp()) - Seconds(previous.Stamp());
    EXPECT_GT(gap, 0) << "frame " << n;
    if (gap < 60) {  // same pass: the battery drifts, it does not jump
      EXPECT_LE(std::abs(volts - previous.Value[kBatteryVoltage]), 0.1) << "frame " << n;
    }
    // Counters never go down, not even across passes.
    for (const int channel : kCounters) {
      EXPECT_GE(record.Value[channel], previous.Value[channel])
          << kChannels[channel].name << ", frame " << n;
    }
  }
  EXPECT_NEAR(voltage_sum / table.FrameCount(), 7.4, 0.1);
}

TEST(SampleLog, CheckedInExampleIsReproducible) {
  const std::string example = ReadFile(ZARVO_SAMPLE_PASS);
  ASSERT_EQ(example, MakeLog(ExampleOptions()))
      << "regenerate examples/sample-pass.kss as tools/README.md says";

  FrameTable table;
  ASSERT_FALSE(LogLoader(table).ReadKissFile(ZARVO_SAMPLE_PASS).error);
  EXPECT_EQ(table.FrameCount(), 120);
  // The default start is 08:40 on that day, so the first stamp must fall in that hour.
  EXPECT_EQ(table.Frames(1).Stamp().substr(0, 14), "2017-05-07 08:");
}

TEST(SampleLog, CheckedInTimeFramesExampleLoadsAsTheTextStampedOne) {
  SampleLogOptions options = ExampleOptions();
  options.stamps = SampleStamps::kTimeFrames;
  ASSERT_EQ(ReadFile(ZARVO_SAMPLE_PASS_TIME_FRAMES), MakeLog(options))
      << "regenerate examples/sample-pass-time-frames.kss as tools/README.md says";

  FrameTable text_stamped;
  FrameTable time_framed;
  const LogRead text_read = LogLoader(text_stamped).ReadKissFile(ZARVO_SAMPLE_PASS);
  const LogRead time_read = LogLoader(time_framed).ReadKissFile(ZARVO_SAMPLE_PASS_TIME_FRAMES);
  ASSERT_FALSE(time_read.error);
  // Both stamping styles must yield the same stamp count as well as the same per-frame stamps and
  // payloads.
  EXPECT_EQ(time_read.stamps, text_read.stamps);
  ASSERT_EQ(time_framed.FrameCount(), 120);
  for (int n = 1; n <= time_framed.FrameCount(); ++n) {
    EXPECT_EQ(time_framed.Frames(n).Stamp(), text_stamped.Frames(n).Stamp()) << "frame " << n;
    EXPECT_EQ(time_framed.Frames(n).Payload, text_stamped.Frames(n).Payload) << "frame " << n;
  }
}

}  // namespace
}  // namespace zarvo
