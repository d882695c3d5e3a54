// What the program settles with Qt before Qt starts, where the user hasn't: one table of settings, one rule.
// SPDX-License-Identifier: MIT
#include <atomic>
#include <cstring>
#include <optional>

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QString>
#include <QVersionNumber>
#include <QtGlobal>

#include "Desktop.h"
#include "DesktopForTests.h"

namespace {

constexpr char kBufferIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

bool ForFrequentRepaints(const TWindowKind& windows, TFrames) { return windows.smallAndRepaintedOften; }

// Before Qt 6.5, Qt draws a window's title bar on Wayland only with a working
// buffer integration; so there shared memory alone will do only once it is
// known who draws the title bars: the compositor, or the windows themselves
// (AddTitleBar). Where that can't be known, Qt is left to load it and draw them.
bool SharedMemoryWillDo(const TWindowKind& windows, TFrames frames)
{
    return windows.drawnByTheCpu && (QLibraryInfo::version() >= QVersionNumber(6, 5) || frames != TFrames::Unknown);
}

constexpr TQtSetting kSettings[] = {
    // A window that repaints a small part of itself several times a second
    // must not wake the program more for each repaint than the painting
    // takes. Newer Qt releases add two things to it. First, Qt hands fills
    // and image conversions to a pool of worker threads and waits for them.
    // For a small window it costs far more in waking threads than it saves,
    // and the painting is the same done here.
    {"QT_NO_GUI_THREADPOOL", "1", ForFrequentRepaints},
    // Second, with the window's image in memory shared with the X server, Qt
    // asks the server for a round trip before it paints a rectangle again
    // that the server may still be reading, and such a window repaints the
    // same rectangle each time. Sent over the connection instead (a few
    // kilobytes for a small rectangle), the image needs no wait.
    {"QT_XCB_NO_MITSHM", "1", ForFrequentRepaints},
    // A window drawn with the CPU draws into shared memory. Left to itself,
    // Qt's Wayland client may load its EGL buffer integration all the same,
    // and with it the system's OpenGL driver: on a machine without a GPU,
    // Mesa's software renderer and LLVM, some 50 MB. An integration that
    // doesn't exist leaves the client with shared memory alone.
    {kBufferIntegration, "none", SharedMemoryWillDo},
};

// What Qt says when it finds that integration missing, once, and the list
// of those it has that it adds: expected when we named it, so not shown.
const QString kMissingIntegration = QStringLiteral("Failed to load client buffer integration: \"none\"");
const QString kIntegrationList = QStringLiteral("Available client buffer integrations:");

std::atomic<QtMessageHandler> shown{nullptr};
std::atomic<bool> namedIntegration{false};
std::atomic<bool> listFollows{false};

bool InCategory(const QMessageLogContext& context, const char* category)
{
    return context.category && std::strcmp(context.category, category) == 0;
}

// Qt's accessibility bridge notes each call it doesn't answer: the registry
// and the readers of at-spi2-core 2.62 ask every application for a method
// Qt 6.11 doesn't have ("AtSpiAdaptor::applicationInterface does not
// implement "GetApplicationBusAddress" ..."). The caller gets its error back;
// the note tells of their versions against Qt's, nothing of the program.
bool UnansweredReaderCall(const QMessageLogContext& context, const QString& message)
{
    return InCategory(context, "qt.accessibility.atspi") && message.startsWith(QLatin1String("AtSpiAdaptor::")) &&
           message.contains(QLatin1String(" does not implement "));
}

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt's note on the missing integration is expected only where the
    // program named it; one the user named stays the user's to read.
    if (!namedIntegration && InCategory(context, "qt.qpa.wayland"))
        shown.load()(type, context, message);
    else
        FilterQtMessage(shown.load(), type, context, message);
}

// Who draws the title bars, as the compositor answered before Qt started;
// and what a test has made of it.
TFrames answer = TFrames::Unknown;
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

std::span<const TQtSetting> QtSettings() { return kSettings; }

void FilterQtMessage(QtMessageHandler next, QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && InCategory(context, "qt.qpa.wayland")) {
        if (message == kMissingIntegration) {
            listFollows = true;
            return;
        }
        if (listFollows.exchange(false) && message.startsWith(kIntegrationList))
            return;
    }
    if (type == QtWarningMsg && UnansweredReaderCall(context, message))
        return;
    next(type, context, message);
}

void ApplyQtSettings(const TWindowKind& windows, TFrames frames)
{
    for (const TQtSetting& setting : kSettings) {
        if (qEnvironmentVariableIsSet(setting.name) || !setting.wanted(windows, frames))
            continue;
        qputenv(setting.name, setting.value);
        if (std::strcmp(setting.name, kBufferIntegration) == 0)
            namedIntegration = true;
    }
}

void PrepareQtPlatform(const TWindowKind& windows)
{
    answer = MayTakeWayland() ? AskCompositorForFrames() : TFrames::Unknown;
    ApplyQtSettings(windows, answer);
    // Qt's text-input code warns when the compositor moves the keyboard off
    // a surface it has already let go of (mutter 48 does, as each box
    // closes): a note on Qt's own bookkeeping that means nothing to a
    // player. QT_LOGGING_RULES still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.textinput.warning=false"));
    if (!shown.load())
        shown = qInstallMessageHandler(Filter);
}

bool WindowsDrawTheirTitleBars()
{
    if (forcedTitleBars)
        return *forcedTitleBars;
    return answer == TFrames::Client && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void DrawOwnTitleBars(std::optional<bool> draw) { forcedTitleBars = draw; }
