// Test entry: Qt's offscreen platform (at the scale QT_SCALE_FACTOR gives, where the test run sets it) and one application object for every test.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Platform.h"

namespace {
// A warning from Qt means something is wired wrong (a slot that isn't there, a
// widget used wrongly): make it fail the test that caused it.
void FailOnWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // The offscreen platform has no window manager to pass size hints to.
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    ADD_FAILURE() << "Qt said: " << message.toStdString();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir; // Qt wants one, and a test run shouldn't touch the user's
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    // Nor the user's desktop: its settings (dark, say) would change what the
    // tests see. Those that want a desktop bring one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.Initialize();
    qInstallMessageHandler(FailOnWarning);
    return RUN_ALL_TESTS();
}
