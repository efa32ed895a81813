#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/pass_grouping.h"

namespace zarvo {

// What to take out of the archive: the receptions read from one source, or
// every reception of the frames of one time range (a pass).
struct ForgetChoice {
  std::optional<std::string> source = {};  // a source's name as archived (FindSource)
  std::optional<TimeRange> frames = {};
};

// What a forget takes out, or took out.
struct ForgetSummary {
  long long receptions = 0;
  long long frames = 0;             // left without a reception: they go too
  long long shared = 0;             // of the receptions, those already shared
  long long kept_receptions = 0;    // read from the source and from another, which keeps them
  std::optional<UtcSeconds> first;  // the earliest and the latest of their frames' times
  std::optional<UtcSeconds> last;
  std::vector<std::string> sources = {};  // of the receptions taken out, in name order
};

// Takes receptions out of an archive open for writing, for a station that
// tried a log it does not want to keep. A frame goes with its last
// reception; a reception read from several sources loses only the one
// named. A reception that was shared leaves a record of it, so that the same
// reception archived again is not shared again (see DeliveryQueue).
class ArchiveForget {
 public:
  explicit ArchiveForget(Archive& archive) : archive_(archive) {}

  // The source's name as the archive keeps it: `name` as given, or a log's
  // path as an import names it; none when the archive holds no such source.
  ArchiveResult<std::optional<std::string>> FindSource(std::string_view name) const;

  // The pass (by `rule`) that holds a frame at `utc`, from its first frame
  // to just after its last; none when no frame has that time.
  ArchiveResult<std::optional<TimeRange>> PassHolding(UtcSeconds utc, const PassRule& rule) const;

  // What Forget would take out now, changing nothing.
  ArchiveResult<ForgetSummary> WhatGoes(const ForgetChoice& choice);
  // Takes it out, all or nothing.
  ArchiveResult<ForgetSummary> Forget(const ForgetChoice& choice);

 private:
  ArchiveResult<ForgetSummary> Run(const ForgetChoice& choice, bool commit);

  Archive& archive_;
};

// "12 receptions of 2017-05-07T08:00:00Z to 2017-05-07T08:14:59Z, read from
// /logs/a.kss, and the 12 frames they leave without a reception", with the
// receptions that were shared and those that stay: what the question before
// and the answer after a forget tell.
std::string ForgetText(const ForgetSummary& summary);

}  // namespace zarvo
