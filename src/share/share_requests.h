#pragma once

#include <span>
#include <string>

#include "archive/delivery_queue.h"
#include "share/http_client.h"
#include "share/station_settings.h"

namespace zarvo {

// The SiDS request for one reception: a form with noradID, source (the
// callsign), timestamp (the stamp as 2017-05-07T08:47:01.000Z), frame (the
// frame as received, in upper-case hex), locator=longLat, longitude and
// latitude (8.95564E, 49.73145N) and version. `position` is the station's.
HttpRequest SidsRequest(const QueuedReception& queued, const StationSettings& settings,
                        const StationPosition& position);

// One InfluxDB write of `batch`: line protocol, a point per reception with
// the --format influx dump's fields, the archive's reception id as `frame`,
// the tag station=CALLSIGN and as time the stamp's second plus the
// reception's order within it, in nanoseconds, so that a reception sent
// again lands on its own point.
HttpRequest InfluxRequest(std::span<const QueuedReception> batch, const StationSettings& settings);

// Text as application/x-www-form-urlencoded writes it.
std::string FormEncoded(std::string_view text);

}  // namespace zarvo
