#pragma once

#include <optional>
#include <string>

#include "limits/health_limits.h"
#include "limits/limits_file.h"

namespace zarvo {

// The health limits a program runs with, from one file that the user may
// mend while it runs. A file refused at the first reading leaves no limits;
// one refused later leaves the limits read before, so that a slip of the
// editor never silences the checks.
//
//   LimitsSource source(path, MissingLimitsFile::kNoLimits);
//   source.Read();                 // at start, and whenever the file changed
//   if (source.Refusal()) ... source.RefusalNote();
class LimitsSource {
 public:
  LimitsSource() = default;  // no file: no limits
  LimitsSource(std::string path, MissingLimitsFile missing);

  // Reads the file (again); false when it was refused.
  bool Read();

  const std::string& Path() const { return path_; }
  const HealthLimits& Limits() const { return limits_; }
  // Why the last reading was refused; none once a reading took.
  const std::optional<std::string>& Refusal() const { return refusal_; }
  // The refusal and what holds meanwhile: "...; running without limits", or
  // "...; the limits read before hold". "" without a refusal.
  std::string RefusalNote() const;

 private:
  std::string path_;
  MissingLimitsFile missing_ = MissingLimitsFile::kNoLimits;
  HealthLimits limits_;
  std::optional<std::string> refusal_;
};

// The heading of the list of channels out of limits: where the limits come
// from, and with frames (`frame_count` > 0) the frame shown, and that none
// is out of limits when `rows_empty`.
std::string LimitsListHeading(const LimitsSource& source, int frame_number, int frame_count,
                              bool rows_empty);

}  // namespace zarvo
