// The window's first frame without Qt's image format plugins: the glyphs and the menu bar's own icon read without them.
// SPDX-License-Identifier: MIT
#include <link.h>

#include <cstring>

#include <QFile>

#include "BmpBuilder.h"
#include "StartUpFixture.h"

namespace {

// Whether one of Qt's image format plugins is loaded in this process.
bool ImagePluginLoaded()
{
    bool loaded = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            *static_cast<bool*>(data) |= std::strstr(info->dlpi_name, "/imageformats/") != nullptr;
            return 0;
        },
        &loaded);
    return loaded;
}

// A picture read by file name makes Qt load every image format plugin it
// has, to ask each whether it reads it: millions of instructions before the
// first frame. The layout names the menu glyphs by file, and Qt gives every
// menu bar a button whose icon is files of its own.
TEST_F(StartUpTest, TheWindowComesUpWithoutQtsImagePlugins)
{
    ASSERT_FALSE(ImagePluginLoaded()) << "loaded before the test";
    QFile back(BackBmp());
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    back.write(BuildBmp(Rgb24(1, 1, [](int, int) { return QColor(Qt::red); })));
    back.close();
    CreateForm();
    ASSERT_TRUE(world.dialogs.empty());
    Run([&] {
        // The window icon too, given once the window has been drawn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return world.beepPreparations > 0; }, 5000));
    });
    EXPECT_FALSE(ImagePluginLoaded());
}

} // namespace
