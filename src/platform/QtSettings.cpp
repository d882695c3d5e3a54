// What the program settles with Qt's platform plugins before Qt starts, where the user hasn't.
#include <atomic>
#include <cstring>

#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QString>
#include <QVersionNumber>
#include <QtGlobal>

#include "QtDefaults.h"
#include "QtSettings.h"

namespace {

// The game draws with the CPU into shared memory. Left to itself, Qt's
// Wayland client may load its EGL buffer integration all the same, and with
// it the system's OpenGL driver: on a machine without a GPU, Mesa's software
// renderer and LLVM, 50 MB of a 90 MB process. An integration that doesn't
// exist leaves the client with shared memory alone. Before Qt 6.5, though,
// Qt draws a window's title bar only with a working integration, and on a
// compositor that draws none (GNOME's) the window would have none at all:
// there Qt is left to load it.
constexpr char kBufferIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr char kNoBufferIntegration[] = "none";

// What Qt says when it finds that integration missing, once, and the list
// of those it has that it adds: expected when we named it, so not shown.
const QString kMissingIntegration = QStringLiteral("Failed to load client buffer integration: \"none\"");
const QString kIntegrationList = QStringLiteral("Available client buffer integrations:");

std::atomic<QtMessageHandler> shown{nullptr};
std::atomic<bool> listFollows{false};

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "qt.qpa.wayland") == 0) {
        if (message == kMissingIntegration) {
            listFollows = true;
            return;
        }
        if (listFollows.exchange(false) && message.startsWith(kIntegrationList))
            return;
    }
    shown.load()(type, context, message);
}

} // namespace

void PrepareQtPlatform()
{
    ApplyQtDefaults();
    const bool titleBarsInSoftware = QLibraryInfo::version() >= QVersionNumber(6, 5);
    if (titleBarsInSoftware && !qEnvironmentVariableIsSet(kBufferIntegration)) {
        qputenv(kBufferIntegration, kNoBufferIntegration);
        if (!shown.load())
            shown = qInstallMessageHandler(Filter);
    }
    // Qt's text-input code warns when the compositor moves the keyboard off
    // a surface it has already let go of (mutter 48 does, as each box
    // closes): a note on Qt's own bookkeeping that means nothing to a
    // player. QT_LOGGING_RULES still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.textinput.warning=false"));
}
