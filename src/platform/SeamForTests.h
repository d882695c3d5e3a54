// What tests and benchmarks ask of the platform's seam: a scripted world in the system's place, the system's own services, and a mark as the beep plays.
// SPDX-License-Identifier: MIT
#pragma once

#include "Seam.h"

// The real clock, generator, sound and modal boxes, whatever is in use.
TServices& SystemServices();

// Routes the platform's calls to `services` (nullptr: back to the system).
// Returns the services that were in use.
TServices* UseServices(TServices* services);

// Called on the beep's worker thread each time it takes up a beep: with a
// sound connection, just before it plays; without, before it tries to make
// one. Benchmarks time the way from a tick to the sound. nullptr: no call.
using TBeepPlayHook = void (*)();
void SetBeepPlayHook(TBeepPlayHook hook);
