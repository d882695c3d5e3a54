// The millisecond clock: CLOCK_MONOTONIC, which counts from boot and never steps back.
// SPDX-License-Identifier: MIT
#include <chrono>

#include "Seam.h"

std::uint32_t timeGetTime() { return Services().Now(); }

std::uint32_t TSystemServices::Now()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms); // keeps the low 32 bits: the reading wraps
}
