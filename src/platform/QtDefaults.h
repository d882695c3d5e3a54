// Qt's run-time settings this program picks for itself, where the user has picked none.
#pragma once

#include <span>

struct TQtDefault {
    const char* name;  // the environment variable Qt reads
    const char* value; // what the program wants there
};

// The settings, with why in QtDefaults.cpp.
std::span<const TQtDefault> QtDefaults();

// Sets each of QtDefaults() that isn't in the environment at all; one that is,
// even empty, stays as the user has it. Call before the application object
// exists: Qt reads them as it starts.
void ApplyQtDefaults();
