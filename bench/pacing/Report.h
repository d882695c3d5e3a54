// The pacing benchmark's report: one table of figures, the idle pump beside the busy loop, then the frames' and the real program's.
// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "Launch.h"

namespace pacing {

// What one measuring run printed, by key.
using TFigures = std::map<std::string, double>;

// `latency` is the clicked game's, on the idle pump; `floor` the same paths
// timed on a bare window and timer; `exits` the real program's ends with its
// sound server frozen.
void Report(const TFigures& idle, const TFigures& busy, const TFigures& latency, const TFigures& floor,
            const TLaunchResult& launch, const TExitResult& exits);

} // namespace pacing
