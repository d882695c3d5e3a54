// Icons made on first use: made once, by whichever copy is drawn first, and the menu bar's extension button's, as the base style draws it.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "DeferredIcon.h"
#include "MenuBarStyle.h"

namespace {

// Checks icons whose drawing is put off until first use: a counting factory shows when and how
// often the icon is made, and the menu bar style's extension button is compared with its base
// style's. Both tests compare images drawn at 16 by 16 and a given pixel ratio.
QImage Image(const QIcon& icon, qreal ratio) { return icon.pixmap(QSize(16, 16), ratio).toImage(); }

TEST(DeferredIcon, IsMadeOnceByTheFirstCopyDrawn)
{
    int made = 0;
    QPixmap square(16, 16);
    square.fill(Qt::red);
    const QIcon icon = DeferredIcon([&] {
        ++made;
        return QIcon(square);
    });
    QIcon copy = icon;
    // Detaching gives the copy its own clone of the icon's engine, so a count of one below means
    // that clones share what was made.
    copy.detach();
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 0) << "made before anything drew it";
    EXPECT_EQ(Image(copy, 1), square.toImage());
    EXPECT_EQ(Image(icon, 1), square.toImage());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(made, 1);
}

class ExtensionButtonIcon : public ::testing::TestWithParam<qreal> {};

TEST_P(ExtensionButtonIcon, IsTheBaseStylesOnceDrawn)
{
    TMenuBarStyle style;
    const QIcon own = style.baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Two null icons would draw equal, empty images, and the comparison would pass without showing
    // anything.
    ASSERT_FALSE(own.isNull());
    const QIcon deferred = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr);
    const QImage want = Image(own, GetParam());
    const QImage got = Image(deferred, GetParam());
    EXPECT_EQ(got, want);
    // QImage's == leaves the pixel ratio out, so it is compared by itself.
    EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio());
}

// Test names can't hold a dot, so 1.5 becomes Ratio150.
INSTANTIATE_TEST_SUITE_P(Ratios, ExtensionButtonIcon, ::testing::Values(1.0, 1.5, 2.0),
                         [](const auto& info) { return "Ratio" + std::to_string(int(info.param * 100)); });

} // namespace
