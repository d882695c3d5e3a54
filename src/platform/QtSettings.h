// What the program settles with Qt's platform plugins before Qt starts.
#pragma once

// Called once before the QApplication is made. First the settings of
// QtDefaults.h, where the user has made none; then, on Wayland, from Qt 6.5 on,
// the windows draw into shared memory only, unless the user names a buffer
// integration in QT_WAYLAND_CLIENT_BUFFER_INTEGRATION; Qt's note that the
// integration named for that isn't there is kept off stderr, and so is the
// warning category of Qt's text-input code, qt.qpa.wayland.textinput. Every
// other message is shown as before.
void PrepareQtPlatform();
