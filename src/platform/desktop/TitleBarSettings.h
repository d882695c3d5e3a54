// What the title bars follow of the desktop's settings as it changes them.
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QObject;

// Calls `changed` whenever the desktop changes the title bars' button layout
// or font, or the portal's answer for them comes after the start stopped
// waiting for it, while `context` lives; DesktopButtonLayout() and
// DesktopTitleFont() already give the new ones then.
void WatchTitleBarSettings(QObject* context, std::function<void()> changed);
