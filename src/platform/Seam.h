// The seam between the platform and the system: the real clock, draws, beep and boxes, or a test's.
// SPDX-License-Identifier: MIT
//
// Each service of Platform.h is routed through Services() in the file that
// also makes its system call (Clock.cpp, Random.cpp, Beep.cpp, Dialogs.cpp),
// so a service reads from the contract to the system in two files. Tests and
// benchmarks put a scripted world in their place through SeamForTests.h.
#pragma once

#include <cstdint>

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

// The services in use: the system's, or those a test has put in.
TServices& Services();

// The system's side of each service, each defined beside the contract's call.
class TSystemServices final : public TServices {
public:
    std::uint32_t Now() override;
    void Seed() override;
    int Draw(int n) override;
    void Beep() override;
    void PrepareBeep() override;
    void ShowMessage(const QString& caption, const QString& text, TMsgDlgType type) override;
};
