// Which services the platform's calls go to: the system's, until a test puts its own in.
// SPDX-License-Identifier: MIT
#include "Seam.h"
#include "SeamForTests.h"

namespace {
TSystemServices systemServices;
TServices* current = &systemServices;
} // namespace

TServices& SystemServices() { return systemServices; }
TServices& Services() { return *current; }

TServices* UseServices(TServices* services)
{
    TServices* previous = current;
    current = services ? services : &systemServices;
    return previous;
}
