// Qt's run-time settings this program picks for itself, where the user has picked none.
#include "QtDefaults.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// A game wakes once a tick; each repaint of the time bar (one a pixel, about
// every 300 ms) must not add more. Newer Qt releases add two things to it:
constexpr TQtDefault kDefaults[] = {
    // Qt hands fills and image conversions to a pool of worker threads and
    // waits for them. For a window this small it costs far more in waking
    // threads than it saves, and the painting is the same done here.
    {"QT_NO_GUI_THREADPOOL", "1"},
    // With the window's image in memory shared with the X server, Qt asks
    // the server for a round trip before it paints a rectangle again that the
    // server may still be reading, and the bar repaints the same rectangle
    // each time. Sent over the connection instead (13 kB for the bar), the
    // image needs no wait.
    {"QT_XCB_NO_MITSHM", "1"},
};

} // namespace

std::span<const TQtDefault> QtDefaults() { return kDefaults; }

void ApplyQtDefaults()
{
    for (const TQtDefault& setting : kDefaults)
        if (!qEnvironmentVariableIsSet(setting.name))
            qputenv(setting.name, setting.value);
}
