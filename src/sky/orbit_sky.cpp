/*
 * Answers where one satellite is, when it passes over the station and when it is in the earth's
 * shadow, from a list of its element sets. OrbitSky keeps the sets sorted by epoch and creates a
 * tracker per set on first use. Each time is answered with the set whose epoch is nearest, and a
 * warning about old elements is printed once per sky. CoveredTimes limits predictions to times
 * near enough to some epoch. OpenOrbitSky reads station.ini and the archive, picks the satellite
 * by norad_id, checks the position and builds the sky; the other free functions wrap it for
 * callers.
 */
#include "sky/orbit_sky.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>

#include "archive/archive_path.h"
#include "decoder/utc_time.h"

namespace zarvo {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

UtcSeconds FloorSeconds(UtcInstant time) { return std::chrono::floor<std::chrono::seconds>(time); }

// kOldElementsDays as whole seconds, truncated: how far from an epoch CoveredTimes counts a set as
// covering.
const std::chrono::seconds kElementsReach = std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::duration<double, std::ratio<86400>>{kOldElementsDays});

// At most nine digits, so std::stoi cannot overflow an int. Signs and blanks are refused.
std::optional<int> ReadCatalogueNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 ||
      !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(std::string(text));
}

}  // namespace

OrbitSky::OrbitSky(std::vector<ElementSet> sets, const GroundStation& station, std::ostream& err)
    : sets_(std::move(sets)), station_(station), err_(&err) {
  // Passes and CoveredTimes assume ascending epochs. stable_sort keeps sets with equal epochs in
  // the order given.
  std::ranges::stable_sort(sets_, {}, &ElementSet::epoch);
}

const SatelliteTracker& OrbitSky::TrackerFor(UtcInstant time) {
  const std::optional<NearestSet> nearest = NearestElementSet(sets_, time);
  // The warning is printed at most once per sky, whatever time asks.
  if (nearest->old && !old_told_) {
    old_told_ = true;
    *err_ << kProgram << ": the elements nearest " << UtcStampText(FloorSeconds(time)) << " are "
          << std::llround(std::fabs(nearest->days_from_epoch))
          << " days from their epoch; the positions may be off by kilometres\n";
  }
  // A tracker is built the first time an index is asked for and reused afterwards.
  return trackers_.try_emplace(nearest->index, sets_[nearest->index], station_).first->second;
}

bool OrbitSky::SameAs(const OrbitSky& other) const {
  // Only the sets and the station are compared, not trackers or the warning state.
  return sets_ == other.sets_ && station_.latitude_deg == other.station_.latitude_deg &&
         station_.longitude_deg == other.station_.longitude_deg &&
         station_.altitude_m == other.station_.altitude_m;
}

SatelliteStateResult OrbitSky::StateAt(UtcInstant time) { return TrackerFor(time).StateAt(time); }

std::optional<SatellitePlace> OrbitSky::PlaceAt(UtcSeconds time) {
  const SatelliteStateResult result = StateAt(time);
  // A propagation error gives nullopt.
  if (result.error != Sgp4Error::kNone) return std::nullopt;
  const SatelliteState& state = result.state;
  return SatellitePlace{state.look.elevation_deg, state.look.azimuth_deg, state.sunlit,
                        state.sub_point.latitude_deg, state.sub_point.longitude_deg};
}

std::vector<SatellitePass> OrbitSky::Passes(UtcSeconds from, UtcSeconds to) {
  // Each set is searched over the times it is the nearest to; a pass belongs
  // to the set nearest to its highest point, or, for a pass cut by the range,
  // to the set nearest to where the range cuts it.
  std::vector<SatellitePass> passes;
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    // Halfway between the epochs of set a and set a + 1, floored to a second.
    const auto midpoint = [&](std::size_t a) {
      return FloorSeconds(sets_[a].epoch + (sets_[a + 1].epoch - sets_[a].epoch) / 2);
    };
    // The times this set is the nearest for: from the midpoint with the set
    // before, up to the one with the set after (open at the ends).
    const UtcSeconds nearest_from = i == 0 ? UtcSeconds::min() : midpoint(i - 1);
    const UtcSeconds nearest_to = i + 1 == sets_.size() ? UtcSeconds::max() : midpoint(i);
    const UtcSeconds search_from = std::max(from, nearest_from);
    const UtcSeconds search_to = std::min(to, nearest_to);
    // The requested range misses this set's times.
    if (search_to < search_from) continue;
    const SatelliteTracker& tracker = trackers_.try_emplace(i, sets_[i], station_).first->second;
    for (const SatellitePass& pass :
         FindPasses(tracker.Orbit(), station_, search_from, search_to)) {
      // For example, with epochs on day 0 and day 2 the midpoint is day 1. A pass whose tca is day
      // 1 plus 10 s, found by the search of set 0, fails the test below and is left to set 1.
      const UtcSeconds owner_time = std::clamp(pass.tca, from, to);
      const bool last = i + 1 == sets_.size();
      // The first set has no lower bound. The last has no upper bound, so a pass running past the
      // end is kept.
      if (owner_time < nearest_from || (!last && owner_time >= nearest_to)) continue;
      // Called only for its warning about old elements at the time that owns the pass.
      TrackerFor(owner_time);  // tells old elements
      passes.push_back(pass);
    }
  }
  // Two sets may both claim a pass at the seam between them.
  std::ranges::sort(passes, {}, &SatellitePass::aos);
  std::vector<SatellitePass> apart;
  for (const SatellitePass& pass : passes) {
    // After sorting by aos, a pass starting at or before the previous kept pass's los overlaps it
    // and is dropped.
    if (!apart.empty() && pass.aos <= apart.back().los) continue;
    apart.push_back(pass);
  }
  return apart;
}

std::vector<TimeRange> OrbitSky::CoveredTimes(UtcSeconds from, UtcSeconds to) const {
  std::vector<TimeRange> covered;
  std::size_t i = 0;
  while (i < sets_.size()) {
    // The times some set is near enough for, joined where they overlap.
    const UtcSeconds covered_from = FloorSeconds(sets_[i].epoch) - kElementsReach;
    UtcSeconds covered_to = FloorSeconds(sets_[i].epoch) + kElementsReach;
    // Relies on the sets being sorted by epoch.
    for (++i; i < sets_.size() && FloorSeconds(sets_[i].epoch) - kElementsReach <= covered_to;
         ++i) {
      covered_to = FloorSeconds(sets_[i].epoch) + kElementsReach;
    }
    const UtcSeconds part_from = std::max(from, covered_from);
    const UtcSeconds part_to = std::min(to, covered_to);
    // Joined ranges wholly outside [from, to] are dropped.
    if (part_from <= part_to) covered.push_back({part_from, part_to});
  }
  return covered;
}

// A single-instant range is non-empty only where some set reaches.
bool OrbitSky::Covers(UtcSeconds time) const { return !CoveredTimes(time, time).empty(); }

std::vector<PredictedPass> OrbitSky::PredictedPasses(UtcSeconds from, UtcSeconds to) {
  std::vector<PredictedPass> predicted;
  for (const TimeRange& part : CoveredTimes(from, to)) {
    // Each part is searched on its own. A pass already kept whose los reaches the next pass's aos
    // causes that pass to be dropped.
    for (const SatellitePass& pass : Passes(*part.from, *part.to)) {
      if (!predicted.empty() && pass.aos <= predicted.back().los) continue;
      predicted.push_back({pass.aos, pass.los, pass.max_elevation_deg});
    }
  }
  return predicted;
}

std::vector<TimeRange> OrbitSky::ShadowTimes(UtcSeconds from, UtcSeconds to) {
  // An eclipse of a low orbit lasts many minutes: a step of half a minute
  // cannot pass over one. Each edge comes again about one period after the
  // last of its kind, so it is looked for there first, a minute either side;
  // only where that fails (as eclipse seasons begin and end) is the orbit
  // stepped through.
  constexpr std::chrono::seconds kStep{30};
  constexpr std::chrono::seconds kSlack{60};
  // Each time uses the tracker of the set nearest to it.
  const auto in_shadow = [this](UtcSeconds time) { return !TrackerFor(time).SunlitAt(time); };
  // The first second of the other state after `before`, which is in `state`.
  const auto edge = [&](UtcSeconds before, UtcSeconds after, bool state) {
    while (after - before > std::chrono::seconds{1}) {
      const UtcSeconds middle = before + (after - before) / 2;
      (in_shadow(middle) == state ? before : after) = middle;
    }
    return after;
  };
  std::vector<TimeRange> shadows;
  for (const TimeRange& part : CoveredTimes(from, to)) {
    // The period comes from the set nearest to the start of the part and is used for the whole
    // part.
    const auto period = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::duration<double, std::ratio<60>>{
            sets_[NearestElementSet(sets_, *part.from)->index].PeriodMinutes()});
    // Each entry holds the last edge of its kind, so that the next one is looked for about one
    // period later.
    std::optional<UtcSeconds> last_edge_into[2];  // [false]: into sunlight, [true]: into shadow
    UtcSeconds time = *part.from;
    bool shadow = in_shadow(time);
    // A part that starts in shadow opens a range at once. Its end is set when the edge into
    // sunlight is found, and otherwise stays at the part's end.
    if (shadow) shadows.push_back({time, *part.to});
    while (time < *part.to) {
      std::optional<UtcSeconds> next_edge;
      // The next edge leads into the other state, so the last edge of that kind predicts it.
      if (const auto& last = last_edge_into[!shadow]) {
        const UtcSeconds low = std::max(time, *last + period - kSlack);
        const UtcSeconds high = std::min(*part.to, *last + period + kSlack);
        // Only when low is still in the current state and high has changed is an edge known to lie
        // between them.
        if (low < high && in_shadow(low) == shadow && in_shadow(high) != shadow) {
          next_edge = edge(low, high, shadow);
        }
      }
      if (!next_edge) {
        // The final step is cut short at the part's end.
        const UtcSeconds next = std::min(time + kStep, *part.to);
        if (in_shadow(next) == shadow) {
          time = next;
          continue;
        }
        next_edge = edge(time, next, shadow);
      }
      shadow = !shadow;
      last_edge_into[shadow] = *next_edge;
      if (shadow) {
        shadows.push_back({*next_edge, *part.to});
      } else {
        // Going into sunlight means a shadow range was opened before, either at the part's start
        // or at an earlier edge.
        shadows.back().to = *next_edge;
      }
      time = *next_edge;
    }
  }
  return shadows;
}

std::string CatalogueNumbersText(std::span<const int> numbers) {
  // Sorted, with repeats removed. For {5, 3, 5, 7} the text is "3, 5 and 7".
  const std::set<int> distinct(numbers.begin(), numbers.end());
  std::string text;
  std::size_t n = 0;
  for (const int number : distinct) {
    if (n > 0) text += n + 1 == distinct.size() ? " and " : ", ";
    text += std::to_string(number);
    ++n;
  }
  return text;
}

std::string NoElementsText(const std::string& archive_path) {
  return "no orbital elements in " + archive_path +
         "; add them with zarvo-decode orbit elements FILE";
}

StoredElementSet ToStored(const ElementSet& set) {
  // The epoch is stored as microseconds since the clock's epoch, which is how ElementSetRowOf
  // reads it back.
  return {
      set.name, set.line1, set.line2, set.catalogue_number,
      std::chrono::duration_cast<std::chrono::microseconds>(set.epoch.time_since_epoch()).count()};
}

std::optional<OrbitSky> QuietOrbitSky(const std::string& archive_path, const std::string& config) {
  // Outlives every sky that tells it nothing.
  static std::ostream discard(nullptr);
  std::error_code missing;
  // The error_code overload does not throw. Any failure here gives nullopt without a message.
  if (config.empty() || archive_path.empty() || !std::filesystem::exists(archive_path, missing)) {
    return std::nullopt;
  }
  {
    // Opened in its own block, so this handle is gone before OpenOrbitSky opens the archive again.
    ArchiveOpening archive = Archive::Open(archive_path, ArchiveAccess::kRead);
    if (archive.error || OrbitStore(*archive.archive).ElementSets().value.empty()) {
      return std::nullopt;
    }
  }
  OrbitSkyOpening opening = OpenOrbitSky({archive_path, config}, discard);
  return std::move(opening.sky);
}

PassRule PassRuleFor(Archive& archive, const std::string& config, const TimeRange& range,
                     UtcSeconds now, std::ostream& err) {
  const auto kept = OrbitStore(archive).ElementSets();
  // A default PassRule when no element sets can be read.
  if (kept.error || kept.value.empty()) return {};
  OrbitSkyOpening opening = OpenOrbitSky({archive.Path(), config}, err);
  if (!opening.sky) return {};
  const std::optional<TimeRange> span = PredictionSpan(archive, range, now);
  if (!span) return {};
  return PassRule(opening.sky->PredictedPasses(*span->from, *span->to));
}

std::optional<TimeRange> PredictionSpan(const Archive& archive, const TimeRange& range,
                                        UtcSeconds now) {
  TimeRange span = range;
  // Open ends of the range are filled from the times of the archive's frames.
  if (!span.from || !span.to) {
    const auto times = archive.FrameTimes();
    if (times.value) {
      if (!span.from) span.from = times.value->from;
      if (!span.to) span.to = times.value->to;
    }
  }
  if (!span.from || !span.to) return std::nullopt;
  // Predictions never run past now. A range lying wholly after now gives nullopt.
  span.to = std::min(*span.to, now);
  if (*span.to < *span.from) return std::nullopt;
  return span;
}

OrbitSkyOpening OpenOrbitSky(const OrbitFiles& files, std::ostream& err) {
  OrbitSkyOpening opening;
  // Prints the message after the program name, records the status, drops the archive and returns
  // the opening with no sky.
  const auto fail = [&](int status, const std::string& message) {
    err << kProgram << ": " << message << '\n';
    opening.exit_status = status;
    opening.archive.reset();
    return std::move(opening);
  };

  const std::string config = files.config.empty() ? DefaultStationSettingsPath() : files.config;
  const StationSettingsRead read = ReadStationSettings(config);
  if (read.error) return fail(kSkySettingsFault, *read.error);
  const StationSettings& settings = read.settings;

  const std::string path = files.archive.empty() ? DefaultArchivePath() : files.archive;
  if (path.empty()) {
    return fail(kSkyUnusable, "no archive: HOME and XDG_DATA_HOME are unset; give --archive FILE");
  }
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return fail(kSkyUnusable, NoElementsText(path));
  ArchiveOpening archive = Archive::Open(path, ArchiveAccess::kRead);
  if (archive.error) return fail(kSkyUnusable, archive.error->Message());
  opening.archive = std::move(archive.archive);
  const auto stored = OrbitStore(*opening.archive).ElementSets();
  if (stored.error) return fail(kSkyUnusable, stored.error->Message());
  if (stored.value.empty()) return fail(kSkyUnusable, NoElementsText(path));

  std::set<int> satellites;
  for (const StoredElementSet& set : stored.value) satellites.insert(set.catalogue_number);
  const std::vector<int> kept_numbers(satellites.begin(), satellites.end());
  // A norad_id in [orbit] takes precedence over the one in [sids].
  const bool own_key = !settings.orbit.norad_id.empty();
  const std::string& norad_id = own_key ? settings.orbit.norad_id : settings.sids.norad_id;
  // With no norad_id and a single satellite kept, that satellite is used.
  int satellite = *satellites.begin();
  if (!norad_id.empty()) {
    const std::optional<int> number = ReadCatalogueNumber(norad_id);
    if (!number) {
      return fail(kSkySettingsFault, "norad_id \"" + norad_id + "\" in [" +
                                         (own_key ? "orbit" : "sids") + "] of " + config +
                                         " is not a catalogue number");
    }
    satellite = *number;
    if (!satellites.contains(satellite)) {
      return fail(kSkyUnusable, "no orbital elements of satellite " + norad_id + " in " + path +
                                    " (it keeps those of " + CatalogueNumbersText(kept_numbers) +
                                    "); add them with zarvo-decode orbit elements FILE");
    }
  } else if (satellites.size() > 1) {
    return fail(kSkyUnusable,
                path + " keeps element sets of satellites " + CatalogueNumbersText(kept_numbers) +
                    ": say which is computed with norad_id = in [orbit] of " + config);
  }

  const std::optional<StationPosition> position = PositionOf(settings);
  if (!position) {
    return fail(kSkyUnusable,
                "the station's position is not set: give latitude and longitude, or a locator, "
                "in [station] of " +
                    config);
  }
  // Unlike SharingProblems, this check applies the range to the position however it was given.
  if (std::fabs(position->latitude) > 90 || std::fabs(position->longitude) > 180) {
    return fail(kSkySettingsFault,
                "the station's position in " + config +
                    " is not on the earth: latitude -90 to 90, longitude -180 to 180");
  }

  std::vector<ElementSet> sets;
  for (const StoredElementSet& set : stored.value) {
    if (set.catalogue_number != satellite) continue;
    // The lines are read again to get a full ElementSet, and the stored name replaces the one
    // read.
    ElementSetRead again = ReadElementLines(set.line1, set.line2);
    if (!again.set) {
      return fail(kSkyUnusable, path + " keeps an element set that does not read: " + again.error);
    }
    again.set->name = set.name;
    sets.push_back(std::move(*again.set));
  }
  // An unset altitude counts as 0.
  const GroundStation station{position->latitude, position->longitude,
                              settings.altitude.value_or(0)};
  opening.sky.emplace(std::move(sets), station, err);
  return opening;
}

}  // namespace zarvo
