#pragma once

#include <optional>

#include "decoder/chart_view.h"
#include "history/history_data.h"

namespace zarvo {

// What to read next for the History chart, ahead of the user, so that a
// step finds its piece at hand: first what `view` (drawn `columns` wide)
// wants itself, then what a wheel step in or out (`zoom_step`, below 1)
// around its middle wants, then a pan of half a view either way; none when
// all of it is at hand. The piece of a step covers what a step around any
// point of the view, or a pan of up to half a view, would show, beyond the
// frames a view should read at once where need be: read ahead, they cost no
// step its time.
std::optional<HistoryRead> NextReadAhead(const HistoryData& data, TimeSpan view, int columns,
                                         const ViewBounds& bounds, double zoom_step);

}  // namespace zarvo
