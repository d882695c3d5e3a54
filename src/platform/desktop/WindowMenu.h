// The compositor's window menu, asked for from a title bar the window draws itself.
// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>

class QWindow;

// From now on, notes the serial of each press of the pointer's buttons, which
// the request for the menu must carry. Once, before a window whose title bar
// asks for the menu is shown; again, it does nothing.
void NoteButtonPresses();

// Asks the Wayland compositor to open its window menu for `window` at `at`
// (in the window's own units), as the answer to the pointer press Qt has just
// delivered: the compositor opens it only for the serial of a press that is
// still held. False where there is no such request to make: not on Wayland,
// a window without an xdg-shell toplevel, or no press noted.
bool AskForWindowMenu(QWindow& window, QPointF at);
