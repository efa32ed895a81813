#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "decoder/utc_time.h"

namespace zarvo {

// An element set as the archive keeps it: its two lines, which the orbit
// library reads again, and what they are looked up by.
struct StoredElementSet {
  std::string name;
  std::string line1;
  std::string line2;
  int catalogue_number = 0;
  std::int64_t epoch_us = 0;  // microseconds since 1970, UTC

  bool operator==(const StoredElementSet&) const = default;
};

// What the orbit commands keep in the archive and read from it: the element
// sets (each pair of lines once), when each address of element sets was last
// fetched, and how many receptions a time holds.
class OrbitStore {
 public:
  explicit OrbitStore(Archive& archive) : archive_(archive) {}

  // Keeps the sets the archive does not hold yet, all or none; how many that was.
  ArchiveResult<int> AddElementSets(std::span<const StoredElementSet> sets, UtcSeconds added_at);
  // Every set kept, in epoch order.
  ArchiveResult<std::vector<StoredElementSet>> ElementSets() const;

  ArchiveResult<std::optional<UtcSeconds>> LastFetch(std::string_view url) const;
  std::optional<FileError> SetLastFetch(std::string_view url, UtcSeconds at);

  // Receptions whose stamp reads as a UTC time from `from` to `to`, both included.
  ArchiveResult<long long> ReceptionsStamped(UtcSeconds from, UtcSeconds to) const;

 private:
  Archive& archive_;
};

}  // namespace zarvo
