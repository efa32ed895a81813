#pragma once

#include "share/destination.h"

namespace zarvo {

// An InfluxDB 1.x database: line protocol, up to 5000 receptions a write
// (InfluxRequest).
DestinationKind InfluxDestination();

}  // namespace zarvo
