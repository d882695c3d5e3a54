// What the program settles with Qt's platform plugins before Qt starts.
#pragma once

// Called once before the QApplication is made. First the settings of
// QtDefaults.h, where the user has made none; then, where Qt may take Wayland,
// the compositor is asked whether it draws title bars (CompositorFrames.h).
// On Wayland the windows draw into shared memory only, from Qt 6.5 on, and
// before that where the compositor's answer is known, unless the user names
// a buffer integration in QT_WAYLAND_CLIENT_BUFFER_INTEGRATION; Qt's note that the
// integration named for that isn't there is kept off stderr, and so is the
// warning category of Qt's text-input code, qt.qpa.wayland.textinput. Every
// other message is shown as before.
void PrepareQtPlatform();

// Once Qt has started: whether the game's windows draw their own title bars
// (TitleBar.h), as they must on Wayland where the compositor draws none.
bool WindowsDrawTheirTitleBars();
