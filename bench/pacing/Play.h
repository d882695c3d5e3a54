// One measuring run: the real window on the real clock, played on one idle platform, untouched or clicked.
// SPDX-License-Identifier: MIT
#pragma once

namespace pacing {

enum class TPlatform {
    Idle, // the program's own idle pump
    Busy, // a loop that calls the idle handler again at once, without ever sleeping
};

struct TPlayOptions {
    TPlatform platform = TPlatform::Idle;
    int games = 1;
    double menuSeconds = 15;
    double boxSeconds = 15; // behind the real "Game Set!" box at the end of the last game; 0: not shown
    bool clicks = false; // clicks targets through XTEST and times the frames, instead of leaving the game untouched
};

// Plays the games and prints what it measured, one "key value" line each.
int Play(int& argc, char** argv, const TPlayOptions& options);

} // namespace pacing
