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
void ShowMessage(const QString& text, TMsgDlgType type);
} // namespace sys
