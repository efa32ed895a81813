/*
 * Finds which chart rows were received while the satellite was in the earth's shadow, by asking a
 * place function about each frame's stamp. Answers are cached per row together with the stamp
 * pointer they came from. SetPlaceAt replaces the function and drops the cache. SpansOf drops the
 * cached answers of frames that left the front, asks again only for rows whose stamp pointer
 * changed or was never answered, and joins neighbouring shadowed rows into spans.
 */
#include "ui/frame_shadows.h"

namespace zarvo {

void FrameShadows::SetPlaceAt(SatellitePlaceAt place_at) {
  place_at_ = std::move(place_at);
  stamps_.clear();
  lights_.clear();
}

std::optional<SatellitePlace> FrameShadows::PlaceAt(const std::string& stamp) const {
  if (!place_at_) return std::nullopt;
  const std::optional<UtcSeconds> utc = StampUtc(stamp);
  if (!utc) return std::nullopt;
  return place_at_(*utc);
}

std::vector<KeySpan> FrameShadows::SpansOf(const ChartRows& rows) {
  std::vector<KeySpan> spans;
  if (!place_at_) return spans;
  // Answers for frames that left the chart go.
  if (rows.first_frame > first_frame_) {
    const auto gone =
        std::min(static_cast<std::size_t>(rows.first_frame - first_frame_), lights_.size());
    stamps_.erase(stamps_.begin(), stamps_.begin() + static_cast<std::ptrdiff_t>(gone));
    lights_.erase(lights_.begin(), lights_.begin() + static_cast<std::ptrdiff_t>(gone));
  } else if (rows.first_frame < first_frame_) {
    stamps_.clear();
    lights_.clear();
  }
  first_frame_ = rows.first_frame;
  const auto count = static_cast<std::size_t>(rows.RowCount());
  stamps_.resize(count, nullptr);
  lights_.resize(count, Light::kUnknown);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string* stamp = rows.stamps[i].get();
    if (stamps_[i] != stamp || lights_[i] == Light::kUnknown) {
      stamps_[i] = stamp;
      const std::optional<SatellitePlace> place = PlaceAt(SharedStampText(rows.stamps[i]));
      // A row with no place, because there is no function or the stamp does not parse, counts as
      // sunlit.
      lights_[i] = place && !place->sunlit ? Light::kShadow : Light::kSunlit;
    }
    if (lights_[i] != Light::kShadow) continue;
    const double row = static_cast<double>(i + 1);
    // Rows are 1-based. If rows 3 and 4 are shadowed, the span 2.5–3.5 grows to 2.5–4.5.
    if (!spans.empty() && spans.back().to == row - 0.5) {
      spans.back().to = row + 0.5;
    } else {
      spans.push_back({row - 0.5, row + 0.5});
    }
  }
  return spans;
}

}  // namespace zarvo
