#pragma once

#include "share/destination.h"

namespace zarvo {

// The SiDS telemetry network: a form per reception (SidsRequest).
DestinationKind SidsDestination();

}  // namespace zarvo
