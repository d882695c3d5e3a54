// What the program settles with Qt's platform plugins before Qt starts, where the user hasn't.
#include <atomic>
#include <cstring>
#include <optional>

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QString>
#include <QVersionNumber>
#include <QtGlobal>

#include "CompositorFrames.h"
#include "QtDefaults.h"
#include "QtSettings.h"
#include "Seams.h"

namespace {

// The game draws with the CPU into shared memory. Left to itself, Qt's
// Wayland client may load its EGL buffer integration all the same, and with
// it the system's OpenGL driver: on a machine without a GPU, Mesa's software
// renderer and LLVM, 50 MB of a 90 MB process. An integration that doesn't
// exist leaves the client with shared memory alone. Before Qt 6.5, though,
// Qt draws a window's title bar only with a working integration; so there
// the switch is made only once it is known who draws the title bars: the
// compositor, or the windows themselves (TitleBar.h). Where that can't be
// known, Qt is left to load it and draw them.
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

// Who draws the title bars, as the compositor answered before Qt started;
// and what a test has made of it.
TFrames frames = TFrames::Unknown;
std::optional<bool> forcedTitleBars;

// Qt takes Wayland when QT_QPA_PLATFORM names it, or, with nothing named,
// in a Wayland session. Only then is the compositor asked anything.
bool MayTakeWayland()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() ? qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"
                              : platform.contains("wayland");
}

} // namespace

void PrepareQtPlatform()
{
    ApplyQtDefaults();
    frames = MayTakeWayland() ? AskCompositorForFrames() : TFrames::Unknown;
    const bool sharedMemoryWillDo = QLibraryInfo::version() >= QVersionNumber(6, 5) || frames != TFrames::Unknown;
    if (sharedMemoryWillDo && !qEnvironmentVariableIsSet(kBufferIntegration)) {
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

bool WindowsDrawTheirTitleBars()
{
    if (forcedTitleBars)
        return *forcedTitleBars;
    return frames == TFrames::Client && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void DrawOwnTitleBars(std::optional<bool> draw) { forcedTitleBars = draw; }
