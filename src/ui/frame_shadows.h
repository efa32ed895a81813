#pragma once

#include <string>
#include <vector>

#include "decoder/chart_rows.h"
#include "decoder/column_cover.h"
#include "decoder/dump_lines.h"

namespace zarvo {

// Which of a chart's frames were received while the satellite was in the
// earth's shadow, by their stamps. Each frame's answer is kept by its frame
// number, so a live chart that grows by a frame asks only for that one.
class FrameShadows {
 public:
  // Empty: no frame is told as in shadow.
  void SetPlaceAt(SatellitePlaceAt place_at);
  bool Knows() const { return static_cast<bool>(place_at_); }

  // The rows in shadow as spans of the chart's row axis (row r from r − ½ to
  // r + ½), runs of rows joined.
  std::vector<KeySpan> SpansOf(const ChartRows& rows);

  // Where the satellite was at a stamp; none where not known.
  std::optional<SatellitePlace> PlaceAt(const std::string& stamp) const;

 private:
  enum class Light : signed char { kUnknown, kSunlit, kShadow };

  SatellitePlaceAt place_at_;
  int first_frame_ = 1;                     // of the answers kept
  std::vector<const std::string*> stamps_;  // each answer's stamp, to tell a new load
  std::vector<Light> lights_;
};

}  // namespace zarvo
