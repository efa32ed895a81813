// Writes a made-up element set for the sample pass: a sun-synchronous orbit
// of some 530 km whose pass over the example station has its highest point
// when the sample log's frames are in the middle of their pass.
//
//   make-sample-elements OUTPUT.tle
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "orbit/earth_frames.h"
#include "orbit/satellite_state.h"
#include "orbit/tle.h"

namespace {

using zarvo::UtcInstant;

// The README's example station.
constexpr zarvo::GroundStation kStation{49.73145, 8.95564, 0};
// The middle of examples/sample-pass.kss (08:40:18 to 08:51:24).
const UtcInstant kMiddle{std::chrono::sys_days{std::chrono::year{2017} / 5 / 7} +
                         std::chrono::hours{8} + std::chrono::minutes{45} +
                         std::chrono::seconds{51}};

constexpr int kCatalogueNumber = 99913;  // analysts' range: no real satellite's
constexpr double kEpochDay = 127.25;     // 2017-05-07 06:00 UTC
constexpr double kInclination = 97.55;   // sun-synchronous at this height
constexpr double kEccentricity = 0.0011;
constexpr double kArgumentOfPerigee = 95.0;
constexpr double kRevolutionsPerDay = 15.15;

int Checksum(const std::string& line) {
  int sum = 0;
  for (const char c : line) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') ++sum;
  }
  return sum % 10;
}

std::string WithChecksum(std::string line) { return line + std::to_string(Checksum(line)); }

std::string Line1() {
  char text[80];
  std::snprintf(text, sizeof text, "1 %05dU 17900A   17%012.8f  .00000900  00000-0  43000-4 0  999",
                kCatalogueNumber, kEpochDay);
  return WithChecksum(text);
}

std::string Line2(double right_ascension, double mean_anomaly) {
  char text[80];
  std::snprintf(text, sizeof text, "2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f%5d",
                kCatalogueNumber, kInclination, right_ascension,
                static_cast<int>(std::lround(kEccentricity * 1e7)), kArgumentOfPerigee,
                mean_anomaly, kRevolutionsPerDay, 1234);
  return WithChecksum(text);
}

double ElevationAt(const std::string& line1, const std::string& line2, UtcInstant time) {
  const zarvo::ElementSetRead read = zarvo::ReadElementLines(line1, line2);
  if (!read.set) {
    std::cerr << "make-sample-elements: " << read.error << '\n';
    std::exit(1);
  }
  const zarvo::SatelliteTracker tracker(*read.set, kStation);
  const zarvo::SatelliteStateResult state = tracker.StateAt(time);
  return state.error == zarvo::Sgp4Error::kNone ? state.state.look.elevation_deg : -90;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: make-sample-elements OUTPUT.tle\n";
    return 2;
  }
  // The node and the place in the orbit that put the satellite highest over
  // the station at the middle of the pass: a coarse search, then a finer one
  // around the best.
  const std::string line1 = Line1();
  double best_node = 0, best_anomaly = 0, best_elevation = -90;
  const auto search = [&](double node_from, double node_to, double anomaly_from, double anomaly_to,
                          double step) {
    for (double node = node_from; node < node_to; node += step) {
      for (double anomaly = anomaly_from; anomaly < anomaly_to; anomaly += step) {
        const double wrapped_node = std::fmod(node + 360, 360);
        const double wrapped_anomaly = std::fmod(anomaly + 360, 360);
        const double elevation = ElevationAt(line1, Line2(wrapped_node, wrapped_anomaly), kMiddle);
        if (elevation > best_elevation) {
          best_elevation = elevation;
          best_node = wrapped_node;
          best_anomaly = wrapped_anomaly;
        }
      }
    }
  };
  search(0, 360, 0, 360, 2);
  search(best_node - 2, best_node + 2, best_anomaly - 2, best_anomaly + 2, 0.05);

  std::ofstream out(argv[1], std::ios::binary);
  out << "ZARVO\n" << line1 << '\n' << Line2(best_node, best_anomaly) << '\n';
  if (!out.flush()) {
    std::cerr << "make-sample-elements: " << argv[1] << " could not be written\n";
    return 1;
  }
  std::cout << "highest at the middle of the pass: " << best_elevation << "°\n";
  return 0;
}
