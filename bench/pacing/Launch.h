// The real program on the X display: launch to first shown frame, then memory and CPU in play.
#pragma once

#include <string>
#include <vector>

namespace pacing {

struct TLaunchResult {
    bool ok = false;
    std::string error;
    std::vector<double> firstFrameMs; // one per launch, the cold one first
    double rssPlayMb = 0;             // resident memory after some seconds of play
    double peakRssMb = 0;
    double playCpu = 0;               // CPU seconds per wall second while playing
    double playWakeupsPerS = 0;
    int frameUpdatesInPlay = 0;       // screen updates seen while playing: the game did run
    int exitCode = -1;                // after Alt+E
};

// Launches `program` `launches` times in the current directory, then once
// more to play for `playSeconds` and leave with Alt+E.
TLaunchResult MeasureLaunch(const std::string& program, int launches, double playSeconds);

} // namespace pacing
