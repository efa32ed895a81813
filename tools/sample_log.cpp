#include "tools/sample_log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "decoder/utc_time.h"

namespace zarvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr unsigned char kFend = 0xC0;
constexpr unsigned char kFesc = 0xDB;
constexpr unsigned char kTfend = 0xDC;
constexpr unsigned char kTfesc = 0xDD;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kOrbitSeconds = 96.5 * 60;
constexpr double kTumbleSeconds = 41 * 60;  // slow spin that turns the panels to the sun
constexpr int kBeaconSeconds = 5;           // the satellite's beacon period
constexpr double kNoiseChance = 0.08;       // another station heard after a beacon

// The ADC reads 5.25 V at full scale; these turn a physical value into the
// byte the satellite sends, the inverse of the decoder's conversions.
constexpr double kVoltsPerCount = 5.25 / 255;

std::uint8_t Byte(double counts) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(counts), 0L, 255L));
}
std::uint8_t TemperatureByte(double celsius) {
  return Byte((celsius / 100 + 0.44) / kVoltsPerCount);
}
std::uint8_t BatteryVoltageByte(double volts) { return Byte(volts / 2.1 / kVoltsPerCount); }
std::uint8_t BatteryCurrentByte(double milliamps) {
  return Byte((milliamps * 1.8 / 1000 + 1.48) / kVoltsPerCount);
}
std::uint8_t McuCurrentByte(double milliamps) {
  return Byte(milliamps * 25.2 / 1000 / kVoltsPerCount);
}
std::uint8_t VoltsByte(double volts) { return Byte(volts / kVoltsPerCount); }
std::uint8_t DoubledVoltsByte(double volts) { return Byte(volts / 2 / kVoltsPerCount); }
std::uint8_t PowerMcuCurrentByte(double milliamps) {
  return Byte(milliamps * 15 / 1000 / kVoltsPerCount);
}
std::uint8_t CommCurrentByte(double milliamps) {
  return Byte(milliamps * 4.5 / 1000 / kVoltsPerCount);
}

// SplitMix64: the same numbers on every platform, unlike the standard
// library's distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  double Uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
  }
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool Chance(double probability) { return Uniform(0, 1) < probability; }

 private:
  std::uint64_t state_;
};

// An AX.25 address: six shifted characters, then the SSID octet
// 0bCRRSSSSL (command bit, two reserved bits, SSID, last-address bit).
std::string Address(std::string_view callsign, int ssid, unsigned char top_bits, bool last) {
  std::string address;
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < callsign.size() ? callsign[i] : ' ';
    address += static_cast<char>(static_cast<unsigned char>(c) << 1);
  }
  address += static_cast<char>(top_bits | ssid << 1 | (last ? 1 : 0));
  return address;
}

// Reserved bits set, command bit clear: the usual SSID octet 0b011SSSSx.
constexpr unsigned char kPlainSsid = 0x60;
// The satellite's TNC now and then sets the command bit and clears a reserved
// bit. With SSID 0 on the destination the octet becomes FEND, with SSID 13 on
// the source FESC, so these packets need escaping inside their header.
constexpr unsigned char kQuirkSsid = 0xC0;
constexpr double kQuirkChance = 0.15;

constexpr std::string_view kSatelliteCallsign = "ZARVO";
constexpr int kSatelliteSsid = 13;
constexpr std::string_view kBeaconDestination = "CQ";

std::string UiHeader(std::string_view destination, int destination_ssid,
                     unsigned char destination_top, std::string_view source, int source_ssid,
                     unsigned char source_top) {
  std::string header = Address(destination, destination_ssid, destination_top, false);
  header += Address(source, source_ssid, source_top, true);
  header += '\x03';  // UI frame
  header += '\xF0';  // no layer 3
  return header;
}

struct ClockBytes {
  std::uint8_t seconds, minutes, hours, day, month, year;
};

ClockBytes ClockOf(sys_seconds time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{time - day};
  return {static_cast<std::uint8_t>(clock.seconds().count()),
          static_cast<std::uint8_t>(clock.minutes().count()),
          static_cast<std::uint8_t>(clock.hours().count()),
          static_cast<std::uint8_t>(static_cast<unsigned>(date.day())),
          static_cast<std::uint8_t>(static_cast<unsigned>(date.month())),
          static_cast<std::uint8_t>(static_cast<int>(date.year()) % 100)};
}

// The power system's housekeeping, driven by the orbit: sunlight charges the
// battery and warms the panels facing the sun; counters of upsets only grow.
class Satellite {
 public:
  Satellite(std::uint64_t seed, sys_seconds start)
      : random_(seed),
        start_(start),
        orbit_phase_(random_.Uniform(0, kTwoPi)),
        tumble_phase_(random_.Uniform(0, kTwoPi)),
        clock_offset_(random_.Between(-40, 40)),
        main_sel_(static_cast<std::uint8_t>(random_.Between(0, 3))),
        comm_sel_(static_cast<std::uint8_t>(random_.Between(0, 3))),
        msp_sel_(static_cast<std::uint8_t>(random_.Between(0, 2))),
        msp_seu_(static_cast<std::uint8_t>(random_.Between(5, 40))),
        commands_received_(static_cast<std::uint8_t>(random_.Between(0, 20))),
        command_serial_(static_cast<std::uint8_t>(random_.Between(0, 255))) {}

  // 80 upper-case hex digits: the 40 payload bytes of a beacon sent at `time`.
  std::string Payload(sys_seconds time, bool transmitting_on_a) {
    const double t = static_cast<double>((time - start_).count());
    const double orbit = kTwoPi * t / kOrbitSeconds + orbit_phase_;
    const double sun = std::clamp(0.5 + 0.9 * std::sin(orbit), 0.0, 1.0);
    // Small random walks keep neighbouring frames close but not identical.
    voltage_walk_ = std::clamp(voltage_walk_ * 0.98 + random_.Uniform(-0.006, 0.006), -0.05, 0.05);
    temperature_walk_ =
        std::clamp(temperature_walk_ * 0.98 + random_.Uniform(-0.1, 0.1), -1.5, 1.5);
    const double battery_volts = 7.4 + 0.11 * std::sin(orbit - 0.8) + voltage_walk_;
    const double battery_celsius = 23 + 5 * std::sin(orbit - 1.4) + temperature_walk_;

    if (random_.Chance(0.0005)) ++main_sel_;
    if (random_.Chance(0.0005)) ++comm_sel_;
    if (random_.Chance(0.0003)) ++msp_sel_;
    if (random_.Chance(0.004)) ++msp_seu_;
    if (random_.Chance(0.01)) {
      ++commands_received_;
      command_serial_ = static_cast<std::uint8_t>(command_serial_ + random_.Between(1, 3));
    }

    // Faces +X, -X, +Y, -Y, +Z, -Z in payload order 28 to 33.
    std::array<double, 6> panel_celsius{};
    for (std::size_t face = 0; face < panel_celsius.size(); ++face) {
      const double facing = 0.5 + 0.5 * std::sin(kTwoPi * t / kTumbleSeconds + tumble_phase_ +
                                                 static_cast<double>(face) * kTwoPi / 6);
      panel_celsius[face] = 13 + 22 * sun * facing + random_.Uniform(-0.5, 0.5);
    }

    const ClockBytes clock = ClockOf(time + seconds{clock_offset_ + static_cast<int>(t / 10800)});
    const std::array<std::uint8_t, 40> bytes{
        static_cast<std::uint8_t>(random_.Chance(0.02) ? 1 : 0),
        clock.seconds,
        clock.minutes,
        clock.hours,
        clock.day,
        clock.month,
        clock.year,
        TemperatureByte(battery_celsius + 0.6),
        TemperatureByte(battery_celsius - 0.6),
        BatteryVoltageByte(battery_volts),
        TemperatureByte(battery_celsius),
        BatteryCurrentByte(-140 + 360 * sun + random_.Uniform(-8, 8)),
        McuCurrentByte(19 + random_.Uniform(-1, 1)),
        McuCurrentByte(28 + random_.Uniform(-1.5, 1.5)),
        main_sel_,
        comm_sel_,
        static_cast<std::uint8_t>(random_.Chance(0.002) ? 254 : 255),
        static_cast<std::uint8_t>(transmitting_on_a ? 255 : 0),
        static_cast<std::uint8_t>(random_.Chance(0.03) ? 1 : 0),
        VoltsByte(0.25 + 4.35 * sun + random_.Uniform(-0.03, 0.03)),
        Byte(110 * sun + random_.Uniform(0, 3)),  // solar cell current, not decoded
        PowerMcuCurrentByte(8 + random_.Uniform(-0.7, 0.7)),
        DoubledVoltsByte(3.30 + random_.Uniform(-0.02, 0.02)),
        CommCurrentByte(transmitting_on_a ? 470 + random_.Uniform(-15, 15)
                                          : 32 + random_.Uniform(-2, 2)),
        DoubledVoltsByte(3.28 + random_.Uniform(-0.02, 0.02)),
        CommCurrentByte(transmitting_on_a ? random_.Uniform(0, 2) : 455 + random_.Uniform(-15, 15)),
        CommCurrentByte(27 + random_.Uniform(-2, 2)),
        TemperatureByte(panel_celsius[0]),  // +X and -X panels, not decoded
        TemperatureByte(panel_celsius[1]),
        TemperatureByte(panel_celsius[2]),
        TemperatureByte(panel_celsius[3]),
        TemperatureByte(panel_celsius[4]),
        TemperatureByte(panel_celsius[5]),
        McuCurrentByte(11 + random_.Uniform(-0.8, 0.8)),
        msp_sel_,
        static_cast<std::uint8_t>(random_.Chance(0.005) ? 1 : 0),
        msp_seu_,
        static_cast<std::uint8_t>(random_.Chance(0.03) ? 1 : 0),
        commands_received_,
        command_serial_,
    };

    std::string text;
    text.reserve(2 * bytes.size());
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (const std::uint8_t byte : bytes) {
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0x0F];
    }
    return text;
  }

 private:
  Random random_;
  sys_seconds start_;
  double orbit_phase_;
  double tumble_phase_;
  int clock_offset_;  // on-board clock minus station clock, seconds; it gains 1 s in 3 hours
  double voltage_walk_ = 0;
  double temperature_walk_ = 0;
  std::uint8_t main_sel_, comm_sel_, msp_sel_, msp_seu_;
  std::uint8_t commands_received_, command_serial_;
};

struct NoiseStation {
  std::string_view callsign;
  std::string_view destination;
  std::string_view text;
};

// Terrestrial packets on the same channel; all far shorter than telemetry.
constexpr std::array<NoiseStation, 7> kNoiseStations{{
    {"DL1ABC", "APRS", "=5005.12N/01425.33E-QRV 145.825"},
    {"OK2XYZ", "CQ", "CQ CQ de OK2XYZ"},
    {"G4KLX", "BEACON", ">Monitoring 145.825 MHz"},
    {"ON7FM", "ID", "ON7FM/R"},
    {"PA3DEF", "APRS", "!5212.40N/00522.10E#PHG2360"},
    {"SP9QRS", "CQ", ":ALL      :Hello from the ground"},
    {"DL1ABC", "APZ001", "ZARVO heard 5/9"},
}};

// The ground station: records passes of the satellite some 90 minutes apart,
// losing more beacons near the horizon than overhead.
class Station {
 public:
  explicit Station(const SampleLogOptions& options)
      : random_(options.seed),
        noise_random_(options.seed ^ 0x5A5A5A5A5A5A5A5Au),
        millis_random_(options.seed ^ 0x3C3C3C3C3C3C3C3Cu),
        satellite_(options.seed + 1, options.start),
        noise_(options.noise),
        pass_start_(options.start) {}

  std::vector<SamplePacket> NextPass() {
    std::vector<SamplePacket> packets;
    const int duration = random_.Between(600, 900);
    const bool transmitting_on_a = random_.Chance(0.85);
    for (int beacon = random_.Between(0, kBeaconSeconds - 1); beacon < duration;
         beacon += kBeaconSeconds) {
      const double elevation = std::sin(std::numbers::pi * beacon / duration);
      if (!random_.Chance(0.55 + 0.42 * elevation)) continue;
      const sys_seconds time = pass_start_ + seconds{beacon + random_.Between(0, 1)};
      packets.push_back({UtcStampText(time), BeaconHeader(),
                         satellite_.Payload(time, transmitting_on_a) + '\r', true, Received(time)});
      // Lands before the next beacon, which comes at least 4 s later.
      if (noise_ && noise_random_.Chance(kNoiseChance)) {
        packets.push_back(NoisePacket(time + seconds{noise_random_.Between(1, 3)}));
      }
    }
    pass_start_ += seconds{random_.Between(88 * 60, 98 * 60)};
    return packets;
  }

 private:
  std::string BeaconHeader() {
    const bool quirk_destination = random_.Chance(kQuirkChance);
    const bool quirk_source = random_.Chance(kQuirkChance);
    return UiHeader(kBeaconDestination, 0, quirk_destination ? kQuirkSsid : kPlainSsid,
                    kSatelliteCallsign, kSatelliteSsid, quirk_source ? kQuirkSsid : kPlainSsid);
  }

  SamplePacket NoisePacket(sys_seconds time) {
    const NoiseStation& station = kNoiseStations[noise_random_.Next() % kNoiseStations.size()];
    return {UtcStampText(time),
            UiHeader(station.destination, 0, kPlainSsid, station.callsign,
                     noise_random_.Between(0, 15), kPlainSsid),
            std::string(station.text) + '\r', false, Received(time)};
  }

  std::chrono::sys_time<milliseconds> Received(sys_seconds time) {
    return time + milliseconds{millis_random_.Between(0, 999)};
  }

  Random random_;
  Random noise_random_;   // apart, so that noise leaves the telemetry as it is
  Random millis_random_;  // apart, so that logs stamped either way hold the same packets
  Satellite satellite_;
  bool noise_;
  sys_seconds pass_start_;
};

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == kFend) {
      out += static_cast<char>(kFesc);
      out += static_cast<char>(kTfend);
    } else if (byte == kFesc) {
      out += static_cast<char>(kFesc);
      out += static_cast<char>(kTfesc);
    } else {
      out += c;
    }
  }
}

void AppendFrame(std::string& out, std::string_view first, std::string_view second = {}) {
  out += static_cast<char>(kFend);
  out += '\0';  // KISS type: data on port 0
  AppendEscaped(out, first);
  AppendEscaped(out, second);
  out += static_cast<char>(kFend);
}

// Type 0x09, then the milliseconds since 1970 UTC in 8 bytes, big-endian.
void AppendTimeFrame(std::string& out, std::chrono::sys_time<milliseconds> time) {
  const auto count = static_cast<std::uint64_t>(time.time_since_epoch().count());
  std::string data;
  for (int shift = 56; shift >= 0; shift -= 8) data += static_cast<char>(count >> shift & 0xFF);
  out += static_cast<char>(kFend);
  out += '\x09';
  AppendEscaped(out, data);
  out += static_cast<char>(kFend);
}

}  // namespace

std::string KissFrames(const SamplePacket& packet, SampleStamps stamps) {
  std::string bytes;
  bytes.reserve(2 * 3 + packet.stamp.size() + packet.header.size() + packet.payload.size() + 8);
  if (stamps == SampleStamps::kText) {
    AppendFrame(bytes, packet.stamp);
  } else {
    AppendTimeFrame(bytes, packet.received);
  }
  AppendFrame(bytes, packet.header, packet.payload);
  return bytes;
}

SampleLogSummary ForEachSamplePacket(
    const SampleLogOptions& options,
    const std::function<void(const SamplePacket&, std::string_view kiss_bytes)>& on_packet) {
  SampleLogSummary summary;
  Station station(options);
  const bool by_size = options.min_bytes > 0;
  const auto more = [&] {
    return by_size ? summary.bytes < options.min_bytes : summary.telemetry_frames < options.frames;
  };
  while (more()) {
    for (const SamplePacket& packet : station.NextPass()) {
      if (!by_size && !more()) break;
      const std::string kiss_bytes = KissFrames(packet, options.stamps);
      summary.bytes += kiss_bytes.size();
      if (packet.telemetry) {
        ++summary.telemetry_frames;
        if (packet.header.find_first_of("\xC0\xDB") != std::string::npos) {
          ++summary.escaped_headers;
        }
      } else {
        ++summary.noise_frames;
      }
      on_packet(packet, kiss_bytes);
    }
  }
  return summary;
}

SampleLogSummary WriteSampleLog(std::ostream& out, const SampleLogOptions& options) {
  return ForEachSamplePacket(options, [&out](const SamplePacket&, std::string_view kiss_bytes) {
    out.write(kiss_bytes.data(), static_cast<std::streamsize>(kiss_bytes.size()));
  });
}

}  // namespace zarvo
