// The real message boxes: whose they are, their title bar, their width and their icon.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "Desktop.h"
#include "Dialogs.h"
#include "RealBox.h"
#include "Seam.h"

namespace {

// What was read from a box while it was up, kept so that a test can check it after the box has
// gone. The transient parent is the owner's window, not the box's, and serves only for comparison.
struct TSeenBox {
    QWindow* transientParent = nullptr;
    Qt::WindowFlags flags;
    int width = 0;
    int titleWidth = 0;
    QPixmap icon;
    QMessageBox::Icon kind = QMessageBox::NoIcon;
};

// Shows a real box and looks at it once it is up, then dismisses it.
TSeenBox ShowAndLook(const QString& caption, TMsgDlgType type)
{
    TSeenBox seen;
    // The lambda fills `seen` by reference, so it has to run before ShowRealBox returns; `seen` is
    // handed back right after that.
    ShowRealBox(caption, type, [&](QMessageBox& box) {
        // A widget without a native window has no handle to ask, and then counts as having no
        // transient parent.
        seen.transientParent = box.windowHandle() ? box.windowHandle()->transientParent() : nullptr;
        seen.flags = box.windowFlags();
        seen.width = box.width();
        // Measured in the box's own font, as the title bar's font belongs to whatever draws the
        // title bar.
        seen.titleWidth = box.fontMetrics().horizontalAdvance(caption);
        seen.icon = box.iconPixmap();
        seen.kind = box.icon();
    });
    return seen;
}

// The game's window, shown, owning the boxes as the application's main window does.
class DialogTest : public ::testing::Test {
protected:
    DialogTest()
    {
        window.resize(200, 200);
        // The earlier owner is put back by the destructor, whose body runs before the members go,
        // so the boxes' owner never points at a destroyed `window`.
        previous = BoxOwner();
        OwnBoxesBy(&window);
    }
    ~DialogTest() override { OwnBoxesBy(previous); }

    TForm window;
    QWidget* previous = nullptr;
};

TEST_F(DialogTest, BoxesAfterTheWindowIsShownBelongToItAndHaveADialogsTitleBar)
{
    // Showing the window creates its native handle, which the transient parent is compared with
    // below.
    window.show();
    const struct {
        TMsgDlgType type;
        QMessageBox::Icon kind;
    } kinds[] = {{mtWarning, QMessageBox::Warning}, {mtInformation, QMessageBox::Information},
                 {mtError, QMessageBox::Critical}};
    for (const auto& [type, kind] : kinds) {
        SCOPED_TRACE(type);
        const TSeenBox seen = ShowAndLook(QStringLiteral("警告"), type);
        EXPECT_EQ(seen.kind, kind) << "what assistive tools are told";
        EXPECT_EQ(seen.transientParent, window.windowHandle());
        EXPECT_TRUE(seen.flags & Qt::WindowTitleHint);
        EXPECT_TRUE(seen.flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(seen.flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(seen.flags & Qt::WindowMaximizeButtonHint);
    }
}

TEST_F(DialogTest, BeforeTheWindowIsShownABoxStandsAlone)
{
    // The fixture has already made `window` the owner; what differs here is only that show() was
    // not called, so there is no shown window to attach to.
    const TSeenBox seen = ShowAndLook(QStringLiteral("tappomat"), mtError);
    EXPECT_EQ(seen.transientParent, nullptr);
}

TEST_F(DialogTest, ABoxLeavesRoomForItsWholeTitleBesideTheTitleBarButtons)
{
    window.show();
    // A title far wider than the text and the button below it.
    const QString title = QStringLiteral("情報情報情報情報情報情報情報情報情報情報");
    const TSeenBox seen = ShowAndLook(title, mtInformation);
    // Three buttons at 18 pixels make 54, so a title 600 pixels wide needs a box of at least 654.
    EXPECT_GE(seen.width, seen.titleWidth + 3 * 18) << "three buttons of a toolkit's own title bar";
    const TSeenBox shortTitle = ShowAndLook(QStringLiteral("警告"), mtWarning);
    // Rules out a fixed width that happens to be large enough for the long title.
    EXPECT_LT(shortTitle.width, seen.width) << "the room follows the title";
}

TEST_F(DialogTest, ABoxsIconIsMadeAtTheScreensPixels)
{
    window.show();
    const TSeenBox seen = ShowAndLook(QStringLiteral("警告"), mtWarning);
    ASSERT_FALSE(seen.icon.isNull());
    const qreal ratio = window.devicePixelRatioF();
    EXPECT_EQ(seen.icon.devicePixelRatio(), ratio);
    const int side = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    // The style gives the side in logical pixels and the pixmap's width is in device pixels: a
    // side of 32 at a ratio of 1.5 must come out as 48.
    EXPECT_EQ(seen.icon.width(), qRound(side * ratio));
}

// Each drawn icon: transparent corners, its own colour in the middle, and
// distinct from the others.
TEST(DrawnDialogIcon, EachKindIsItsOwnShapeAtAnySize)
{
    // The fractional ratio checks the rounding as well: 32 logical pixels become 32, 64 and 48
    // device pixels.
    for (qreal ratio : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(ratio);
        // Started afresh for each ratio, because images of different sizes differ anyway and would
        // prove nothing about the shapes.
        QList<QImage> drawn;
        for (const TIconShape shape : {TIconShape::Triangle, TIconShape::Cross, TIconShape::Letter}) {
            const TDialogIcon icon{"", shape, qRgb(0x2a, 0x76, 0xc6), qRgb(0xff, 0xff, 0xff)};
            const QPixmap pixmap = DrawnDialogIcon(icon, 32, ratio);
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            EXPECT_EQ(pixmap.width(), qCeil(32 * ratio));
            const QImage image = pixmap.toImage();
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corner";
            // The point lies on the vertical middle line, three quarters of the way down: (16, 24)
            // in a 32-pixel image. Each of the three shapes has to be opaque there.
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() * 3 / 4)), 255) << "body";
            // Compares with the shapes drawn before it, none for the first, then one, then two,
            // which covers all three pairs.
            for (const QImage& other : drawn)
                EXPECT_NE(image, other);
            drawn.push_back(image);
        }
    }
}

} // namespace
