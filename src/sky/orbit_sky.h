#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/orbit_store.h"
#include "archive/pass_grouping.h"
#include "decoder/dump_lines.h"
#include "orbit/passes.h"
#include "orbit/satellite_state.h"
#include "orbit/tle.h"
#include "share/station_settings.h"

namespace zarvo {

// The satellite seen from the station, with every element set the archive
// keeps of it: each time is computed with the set whose epoch is nearest.
// The first time more than kOldElementsDays from that epoch is told on `err`,
// once.
class OrbitSky {
 public:
  OrbitSky(std::vector<ElementSet> sets, const GroundStation& station, std::ostream& err);

  const GroundStation& StationPlace() const { return station_; }
  // The same sets seen from the same place: what one computed, the other would.
  bool SameAs(const OrbitSky& other) const;
  int CatalogueNumber() const { return sets_.front().catalogue_number; }

  SatelliteStateResult StateAt(UtcInstant time);
  // What --orbit adds to a frame line; none where the orbit cannot be computed.
  std::optional<SatellitePlace> PlaceAt(UtcSeconds time);

  // The passes under way at some time from `from` to `to`, each computed
  // with the set nearest to it.
  std::vector<SatellitePass> Passes(UtcSeconds from, UtcSeconds to);
  // The same where a set's epoch is within kOldElementsDays, as the pass rule
  // takes them: elements further off foretell no pass a frame is held to.
  std::vector<PredictedPass> PredictedPasses(UtcSeconds from, UtcSeconds to);

  // The parts of `from` … `to` (both included) within kOldElementsDays of a
  // set's epoch, in time order: where the orbit is told beside the frames.
  std::vector<TimeRange> CoveredTimes(UtcSeconds from, UtcSeconds to) const;
  bool Covers(UtcSeconds time) const;
  // The times the satellite is in the earth's shadow within CoveredTimes, to
  // the second, in time order; each from its first second in shadow to its
  // first in sunlight again (or `to`).
  std::vector<TimeRange> ShadowTimes(UtcSeconds from, UtcSeconds to);

 private:
  const SatelliteTracker& TrackerFor(UtcInstant time);

  std::vector<ElementSet> sets_;  // in epoch order
  GroundStation station_;
  std::ostream* err_;  // a pointer, so that a sky can be moved into place
  std::map<std::size_t, SatelliteTracker> trackers_;  // by index into sets_, made when needed
  bool old_told_ = false;
};

// Where the orbit commands and --orbit find what they compute with.
struct OrbitFiles {
  std::string archive;  // empty: the default archive
  std::string config;   // empty: the default station.ini
};

// The exit status of a command that finds no sky: the archive or what it
// keeps cannot be used, or the settings cannot be read.
inline constexpr int kSkyUnusable = 1;
inline constexpr int kSkySettingsFault = 2;

struct OrbitSkyOpening {
  std::optional<OrbitSky> sky;
  std::unique_ptr<Archive> archive;  // open for reading, for the commands that count receptions
  int exit_status = 0;               // when there is no sky; what was wrong is told on `err`
};

// Reads the station and the satellite from station.ini and the satellite's
// element sets from the archive. Without elements, or without a station
// position, or with sets of several satellites and no norad_id to choose,
// tells why on `err` (saying what to do) and gives exit status 1; settings
// that cannot be read give 2.
OrbitSkyOpening OpenOrbitSky(const OrbitFiles& files, std::ostream& err);

// The sky where the archive at `archive_path` keeps elements and `config`
// (a station.ini) places the station; none otherwise, and nothing told: a
// window goes without the orbit then. Old elements are not told either.
std::optional<OrbitSky> QuietOrbitSky(const std::string& archive_path, const std::string& config);

// The pass rule for the frames of `range`: the passes predicted there where
// the archive keeps elements and station.ini places the station, gaps alone
// otherwise (why is told on `err` where elements are kept). Open ends of
// `range` are the archive's first and last frame's times; predictions end at
// `now`.
PassRule PassRuleFor(Archive& archive, const std::string& config, const TimeRange& range,
                     UtcSeconds now, std::ostream& err);

// The times to predict passes for, for the frames of `range`: its open ends
// are the archive's first and last frame's times, and none is after `now`.
// None without frames to tell an open end.
std::optional<TimeRange> PredictionSpan(const Archive& archive, const TimeRange& range,
                                        UtcSeconds now);

// "no orbital elements in ARCHIVE; add them with zarvo-decode orbit elements FILE"
std::string NoElementsText(const std::string& archive_path);

// "43017", "43017 and 43018", "43017, 43018 and 43019": each once, in order.
std::string CatalogueNumbersText(std::span<const int> numbers);

// The sets the archive keeps, read again; StoredElementSet for one to keep.
StoredElementSet ToStored(const ElementSet& set);

}  // namespace zarvo
