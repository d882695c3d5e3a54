// The system side of each platform service; Services.cpp puts them together.
#pragma once

#include <cstdint>

#include <QString>

#include "Platform.h"

namespace sys {
std::uint32_t Now();
void Seed();
int Draw(int n);
void Beep();
void PrepareBeep(); // readies Beep's sound connection without waiting for it
QString MessageTitle(TMsgDlgType type); // MessageDlg's caption for its type
void ShowMessage(const QString& caption, const QString& text, TMsgDlgType type);
} // namespace sys

// Readies the beep through the services in use.
void PrepareBeep();

// A modal box through the services in use (the system's, or a test's).
void ShowMessageBox(const QString& caption, const QString& text, TMsgDlgType type);
