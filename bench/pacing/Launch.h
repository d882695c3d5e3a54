// The real program on the X display: launch to first shown frame, then memory and CPU in play.
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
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

// How long the program takes to end once told to, in the middle of a game
// whose sound server has just frozen: milliseconds from the telling to the
// process's end, each way `runs` times.
struct TExitResult {
    bool ok = false;
    std::string error;
    std::vector<double> exitMs, closeMs, termMs; // Alt+E, the close button, SIGTERM
    int unclean = 0; // runs that ended with an exit code other than 0, or had to be killed
};

TExitResult MeasureExits(const std::string& program, int runs, const std::function<void()>& freeze,
                         const std::function<void()>& thaw);

} // namespace pacing
