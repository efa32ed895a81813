#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "decoder/buffered_output.h"
#include "decoder/channel_table.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "decoder/payload.h"
#include "decoder/utc_time.h"

namespace zarvo {

// How --dump, the live modes and the archive's export print a telemetry frame.
enum class DumpFormat { kTsv, kJson, kInflux };

// Where the satellite was at a frame's time, as --orbit adds it to the line.
struct SatellitePlace {
  double elevation_deg = 0;
  double azimuth_deg = 0;
  bool sunlit = false;
  double latitude_deg = 0;
  double longitude_deg = 0;
};

// The place at a UTC time; none where it cannot be computed.
using SatellitePlaceAt = std::function<std::optional<SatellitePlace>(UtcSeconds)>;

// Writes one telemetry frame as one line of --dump or the live modes:
//   tsv     number, stamp, on-board time and the 34 values, tab-separated;
//   json    {"frame":N,"stamp":"...","obc_time":"...","channels":{NAME:VALUE,...}}
//           with the 34 channels by name, numbers as the grid shows them
//           ("Batt Voltage":8.09) and the words as strings ("Antenna
//           deploy":"OPEN");
//   influx  zarvo_telemetry frame=Ni,stamp="...",obc_time="...",KEY=VALUE,... TIME
//           with no tags, the channel names as field keys (blank, comma and
//           "=" escaped by a backslash: Batt<backslash><blank>Voltage=8.09),
//           the words as string fields, and as TIME the stamp read as UTC in
//           nanoseconds since 1970; a stamp that does not begin
//           "YYYY-MM-DD HH:MM:SS" leaves TIME out, so the database takes its
//           own time of arrival.
// Texts from the log are bytes; json and influx write them as UTF-8, a byte
// above 127 taken as Latin-1 (as the window shows them).
class DumpLineWriter {
 public:
  explicit DumpLineWriter(DumpFormat format) : format_(format) {}

  void Append(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
              std::string& out);

  // The same line with the satellite's place (--orbit) at its end: tsv adds
  // elevation and azimuth (two decimals), sunlit or shadow, latitude and
  // longitude (three decimals), empty fields where `place` is none; json and
  // influx add the fields elevation, azimuth, sunlit (true or false), latitude
  // and longitude, and nothing where `place` is none.
  void Append(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
              const std::optional<SatellitePlace>& place, std::string& out);

  // One influx line with the tag station=`station` and `time_ns` as its
  // time, whatever the writer's format: a point as sharing sends it.
  void AppendInfluxPoint(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
                         std::string_view station, std::int64_t time_ns, std::string& out);

 private:
  // Where a value's text lies in `texts_`.
  struct TextPlace {
    std::uint32_t at = 0;
    std::uint32_t size = 0;  // 0: not made yet
  };
  // A tsv line copies texts up to this size as one fixed block.
  static constexpr std::size_t kTextCopyBytes = 16;

  // Channel values as the grid shows them, by payload byte: each channel's
  // value comes from a single byte (or none), so there are at most 256 texts a
  // channel, each made once, when first needed. Formatting, and then finding
  // the texts again, is the costly part of a dump: the texts lie together in
  // one string, found through a small table that stays in cache, and the
  // table stays the same size whatever comes.
  std::string_view ValueText(int channel, const RawBytes& raw_bytes);
  TextPlace ValuePlace(int channel, const RawBytes& raw_bytes) {
    const Channel& entry = kChannels[channel];
    const int byte = entry.payload_byte == 0 ? 0 : raw_bytes[entry.payload_byte - 1];
    const TextPlace place = value_places_[channel][byte];
    return place.size != 0 ? place : MakeValueText(channel, byte);
  }
  TextPlace MakeValueText(int channel, int byte);

  // `place` is null without --orbit.
  void AppendLine(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
                  const std::optional<SatellitePlace>* place, std::string& out);
  void AppendTsv(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
                 std::string& out);
  void AppendJson(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
                  std::string& out);
  void AppendInflux(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
                    const std::optional<SatellitePlace>* place, std::string& out);
  void AppendPlaceFields(const SatellitePlace& place, std::string& out) const;
  // The fields of an influx line, from the blank before them to the last.
  void AppendInfluxFields(long long frame_number, std::string_view stamp, const RawBytes& raw_bytes,
                          std::string& out);

  DumpFormat format_;
  std::array<std::array<TextPlace, 256>, kChannelCount> value_places_{};
  std::string texts_;  // each text followed by kTextCopyBytes of padding
};

// Prints each telemetry frame as it is decoded, so memory stays flat however
// long the logs are. Lines gather in a buffer that is handed on in large
// pieces, or at every Flush.
class DumpSink {
 public:
  DumpSink(std::ostream& out, DumpFormat format) : lines_(out), writer_(format) {}

  // Prints a telemetry frame the load path tells of, kept or not.
  void Print(const TelemetryOutcome& frame);
  // From now on each line ends with the satellite's place at its stamp (--orbit).
  void ShowPlaces(SatellitePlaceAt place_at) { place_at_ = std::move(place_at); }
  long long PrintedCount() const { return frame_number_; }

  void Flush() { lines_.Flush(); }

 private:
  BufferedOutput lines_;
  DumpLineWriter writer_;
  SatellitePlaceAt place_at_;
  long long frame_number_ = 0;
};

}  // namespace zarvo
