// Whether a Wayland compositor draws its windows' title bars, asked before Qt connects to it.
#pragma once

enum class TFrames {
    Compositor, // it offers to draw them (xdg-decoration)
    Client,     // it leaves them to each program, as GNOME's does
    Unknown,    // no compositor answered, or we may not ask
};

// Makes a connection of its own to the compositor that WAYLAND_DISPLAY names,
// reads the interfaces it offers, and closes it again. A compositor handing
// the program a ready connection (WAYLAND_SOCKET) hands over only one, and
// that is Qt's: then nothing is asked, and the answer is Unknown.
TFrames AskCompositorForFrames();
