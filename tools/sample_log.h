#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zarvo {

// 2017-05-07 08:40:00, a morning pass over the ground station.
inline constexpr std::chrono::sys_seconds kSampleLogDefaultStart{
    std::chrono::sys_days{std::chrono::year{2017} / 5 / 7}.time_since_epoch() +
    std::chrono::hours{8} + std::chrono::minutes{40}};

// How the station marks the time of each packet.
enum class SampleStamps {
  kText,        // as this program records: a frame of type 0 holding "YYYY-MM-DD HH:MM:SS"
  kTimeFrames,  // as other decoders' --kiss_out: a frame of type 0x09 holding the milliseconds
};

struct SampleLogOptions {
  int frames = 120;             // telemetry frames in all, when min_bytes is 0
  std::uint64_t min_bytes = 0;  // else: whole passes until the log holds this many bytes
  bool noise = false;           // packets of other stations heard during the passes
  std::uint64_t seed = 1;
  std::chrono::sys_seconds start = kSampleLogDefaultStart;  // station time of the first pass
  SampleStamps stamps = SampleStamps::kText;
};

// One received packet as the station logged it.
struct SamplePacket {
  std::string stamp;    // reception time, "YYYY-MM-DD HH:MM:SS"
  std::string header;   // the 16 AX.25 header bytes, unescaped
  std::string payload;  // what follows the header: 80 hex digits and a CR for telemetry
  bool telemetry = false;
  // The reception time to the millisecond, which only a time frame holds;
  // `stamp` is its second.
  std::chrono::sys_time<std::chrono::milliseconds> received{};
};

struct SampleLogSummary {
  int telemetry_frames = 0;
  int noise_frames = 0;
  int escaped_headers = 0;  // telemetry headers holding a FEND or FESC byte
  std::uint64_t bytes = 0;
};

// The bytes the station writes for one packet: a time-stamp frame, then the
// packet's own frame, each with its own FENDs and KISS escaping.
std::string KissFrames(const SamplePacket& packet, SampleStamps stamps = SampleStamps::kText);

// Generates the packets of a log in order, handing each to `on_packet` with
// its KISS bytes. The same options give the same packets, byte for byte.
SampleLogSummary ForEachSamplePacket(
    const SampleLogOptions& options,
    const std::function<void(const SamplePacket&, std::string_view kiss_bytes)>& on_packet);

// Writes a whole log; the caller checks the stream for failure.
SampleLogSummary WriteSampleLog(std::ostream& out, const SampleLogOptions& options);

}  // namespace zarvo
