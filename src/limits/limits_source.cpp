/*
 * LimitsSource rereads one limits file and, when a reading is refused, keeps whatever limits it
 * held before. LimitsListHeading turns the source's state and the frame shown into the heading
 * text.
 */
#include "limits/limits_source.h"

#include <utility>

namespace zarvo {

LimitsSource::LimitsSource(std::string path, MissingLimitsFile missing)
    : path_(std::move(path)), missing_(missing) {}

bool LimitsSource::Read() {
  // With no path there is nothing to read; the reading counts as taken and the limits stay as they
  // are.
  if (path_.empty()) return true;
  LimitsRead read = ReadLimitsFile(path_, missing_);
  refusal_ = std::move(read.error);
  // On refusal limits_ is left untouched, so earlier limits hold.
  if (refusal_) return false;
  limits_ = std::move(read.limits);
  return true;
}

std::string LimitsSource::RefusalNote() const {
  if (!refusal_) return {};
  return *refusal_ + (limits_.Any() ? "; the limits read before hold" : "; running without limits");
}

std::string LimitsListHeading(const LimitsSource& source, int frame_number, int frame_count,
                              bool rows_empty) {
  std::string heading;
  // A refusal is reported first, then the lack of limits, then where the limits come from.
  if (source.Refusal()) {
    heading = *source.Refusal() + (source.Limits().Any()
                                       ? "\nThe limits read before hold until it is mended."
                                       : "\nThe window runs without limits.");
  } else if (!source.Limits().Any()) {
    heading = source.Path().empty()
                  ? "No limits file."
                  : "No limits are set: " + source.Path() + " sets none, or is not there.";
  } else {
    heading = "Limits from " + source.Path() + ".";
  }
  if (frame_count > 0) {
    heading +=
        "\nFrame " + std::to_string(frame_number) + " of " + std::to_string(frame_count) + ".";
    // The "none out of limits" sentence is only shown when there are limits to be out of.
    if (rows_empty && source.Limits().Any()) heading += " No frame is out of limits.";
  }
  return heading;
}

}  // namespace zarvo
