// The modal boxes, as the application object sets them up.
// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Boxes shown while `window` is on screen belong to it: the window manager
// keeps them with it and centres them over the screen it is on. nullptr, or a
// window that has gone: boxes stand alone.
void OwnBoxesBy(QWidget* window);
// The window that boxes belong to while it is on screen, or nullptr.
QWidget* BoxOwner();
