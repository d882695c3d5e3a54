// Test entry for a dense screen: Qt's offscreen platform at twice the layout's scale.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/Platform.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QTemporaryDir runtimeDir; // Qt wants one, and a test run shouldn't touch the user's
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.Initialize();
    return RUN_ALL_TESTS();
}
