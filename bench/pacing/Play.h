// One measuring run: the real window on the real clock, played untouched on one idle platform.
#pragma once

namespace pacing {

enum class TPlatform {
    Idle, // the program's own idle pump
    Busy, // a loop that calls the idle handler again at once, without ever sleeping
};

struct TPlayOptions {
    TPlatform platform = TPlatform::Idle;
    int games = 1;
    double menuSeconds = 5;
};

// Plays the games and prints what it measured, one "key value" line each.
int Play(int& argc, char** argv, const TPlayOptions& options);

} // namespace pacing
