// Test seams: the outside world behind the platform, for tests and benchmarks to replace.
//
// Only tests and benchmarks include this header. The program itself always
// runs on SystemServices().
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Platform.h"

// Everything the platform takes from the system rather than from Qt's widgets.
class TServices {
public:
    virtual ~TServices() = default;
    virtual std::uint32_t Now() = 0;                                   // timeGetTime
    virtual void Seed() = 0;                                           // Randomize
    virtual int Draw(int n) = 0;                                       // Random
    virtual void Beep() = 0;                                           // Beep
    virtual void PrepareBeep() = 0; // at start-up: readies Beep's sound connection, without waiting for it
    // MessageDlg, and the application's error box: a modal box with this
    // caption, text and type's icon, and one OK button.
    virtual void ShowMessage(const QString& caption, const QString& text, TMsgDlgType type) = 0;
};

// The real clock, generator, sound and modal boxes.
TServices& SystemServices();

// Routes the platform's calls to `services` (nullptr: back to the system).
// Returns the services that were in use.
TServices* UseServices(TServices* services);

// Called on the beep's worker thread each time it takes up a beep: with a
// sound connection, just before it plays; without, before it tries to make
// one. Benchmarks time the way from a tick to the sound. nullptr: no call.
using TBeepPlayHook = void (*)();
void SetBeepPlayHook(TBeepPlayHook hook);

// Windows made from now on draw their own title bars (true) or leave them to
// the window system (false), whatever it is; nullopt: as it needs.
void DrawOwnTitleBars(std::optional<bool> draw);
