#pragma once

#include "live/live_reception.h"

namespace zarvo::cli {

// The clock of the live modes: the system's, unless ZARVO_TEST_START_TIME
// (YYYY-MM-DDTHH:MM:SSZ) is set, as only the tests set it, to see a station
// run across a UTC midnight within seconds: the clock then starts at that
// time and runs at the real pace.
Clock LiveClock();

}  // namespace zarvo::cli
