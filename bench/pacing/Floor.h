// The machine's own floor under the game's latency and wake-up figures: a bare X window and a bare timer, no game.
// SPDX-License-Identifier: MIT
#pragma once

namespace pacing {

// Times, on the same X server and clock as the game's figures, a click to
// the frame of a bare xcb window that answers it, a timed draw from its due
// time to its frame, and what a 16 ms wake-up loop costs bare and under a
// Qt timer; prints what it measured, one "key value" line each.
int Floor(int& argc, char** argv);

} // namespace pacing
