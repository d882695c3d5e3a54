// Light or dark as the desktop says: the window, its title bar, the boxes and the menu bar's glyphs under each preference.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>

#include "Desktop.h"
#include "DesktopForTests.h"
#include "GameFixture.h"
#include "PrivateBus.h"
#include "RealBox.h"

namespace {

struct SchemeRow {
    const char* name;
    std::optional<uint> portal; // the portal's color-scheme; nullopt: no portal
    bool dark;
};

void PrintTo(const SchemeRow& row, std::ostream* out) { *out << row.name; }

// Windows made while it lives draw their own title bars, as on GNOME; and
// whatever palette a test leaves behind, Qt's is back after it.
struct OwnTitleBarsAndQtsPalette {
    OwnTitleBarsAndQtsPalette() { DrawOwnTitleBars(true); }
    ~OwnTitleBarsAndQtsPalette()
    {
        FollowColorScheme(TColorScheme::Unstated);
        DrawOwnTitleBars(std::nullopt);
    }
};

class ColorSchemeTest : private OwnTitleBarsAndQtsPalette,
                        public GameTest,
                        public ::testing::WithParamInterface<SchemeRow> {
protected:
    // The window as it looks once the widgets have taken the application's
    // palette, which Qt hands on to them from the event loop.
    QImage Shot()
    {
        QCoreApplication::processEvents();
        return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A point of the window's own fill, where no control lies on it.
    QPoint FillPoint() const
    {
        const QRect area = form.ClientArea->rect();
        for (int y = area.bottom(); y > area.top(); --y)
            for (int x = area.right(); x > area.left(); --x)
                if (!form.ClientArea->childAt(x, y))
                    return form.ClientArea->mapTo(&form, QPoint(x, y));
        ADD_FAILURE() << "no point of the window's fill shows";
        return {};
    }
};

// The Start glyph's outline as its picture has it: the pixels of its darkest
// colour, the transparent bottom-left one's aside.
std::vector<QPoint> StartOutline()
{
    const QImage glyph = QImage(QStringLiteral(":/start.bmp")).convertToFormat(QImage::Format_RGB32);
    const QRgb clear = glyph.pixel(0, glyph.height() - 1);
    int darkest = 256;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixel(x, y) != clear)
                darkest = std::min(darkest, qGray(glyph.pixel(x, y)));
    std::vector<QPoint> outline;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixel(x, y) != clear && qGray(glyph.pixel(x, y)) == darkest)
                outline.push_back({x, y});
    return outline;
}

// The middle of glyph pixel `p` in a shot at `ratio`, the glyph's corner at `corner` (logical).
QPoint Device(QPoint corner, QPoint p, qreal ratio)
{
    return QPoint(int((corner.x() + p.x() + 0.5) * ratio), int((corner.y() + p.y() + 0.5) * ratio));
}

// Where within `item` (logical) the glyph lies in the light shot: the corner
// at which every pixel of its outline is black.
std::optional<QPoint> FindGlyph(const QImage& light, QRect item, const std::vector<QPoint>& outline, qreal ratio)
{
    for (int y = item.top(); y + 16 <= item.bottom() + 1; ++y)
        for (int x = item.left(); x + 16 <= item.right() + 1; ++x) {
            bool all = true;
            for (QPoint p : outline)
                all = all && qGray(light.pixel(Device({x, y}, p, ratio))) < 40;
            if (all)
                return QPoint(x, y);
        }
    return std::nullopt;
}

const SchemeRow kRows[] = {
    {"PrefersDark", 1u, true},
    {"PrefersLight", 2u, false},
    {"StatesNoPreference", 0u, false},
    {"HasNoPortal", std::nullopt, false},
};

TEST_P(ColorSchemeTest, WindowTitleBarBoxesAndGlyphsFollowTheDesktop)
{
    const SchemeRow& row = GetParam();
    TPrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << bus.Why();
    if (row.portal)
        ASSERT_TRUE(bus.StartPortal(false, 0, {{{QStringLiteral("org.freedesktop.appearance"),
                                                  QStringLiteral("color-scheme")},
                                                 QVariant(*row.portal)}}));
    const QImage light = Shot();

    const TColorScheme scheme = DesktopColorScheme();
    FollowColorScheme(scheme);
    EXPECT_EQ(scheme == TColorScheme::Dark, row.dark);
    const QImage shot = Shot();
    if (!row.dark) {
        EXPECT_EQ(shot, light) << "everything as it was";
        return;
    }

    const qreal ratio = shot.devicePixelRatio();
    const auto dark = [](QRgb pixel) { return qGray(pixel) < 100; };
    EXPECT_PRED1(dark, shot.pixel(FillPoint() * ratio)) << "the window's fill, the layout's button face";
    QWidget* bar = TitleBarOf(form);
    ASSERT_NE(bar, nullptr);
    EXPECT_PRED1(dark, shot.pixel(bar->mapTo(&form, QPoint(3, 3)) * ratio)) << "the title bar";
    EXPECT_FALSE(dark(form.Label1->palette().color(QPalette::WindowText).rgb())) << "light text on it";

    // The Start glyph's outline, black on the light bar, shows on the dark one.
    const std::vector<QPoint> outline = StartOutline();
    ASSERT_FALSE(outline.empty());
    const QRect item = form.MainMenu->actionGeometry(form.Menu1).translated(form.MainMenu->mapTo(&form, QPoint()));
    const std::optional<QPoint> corner = FindGlyph(light, item, outline, ratio);
    ASSERT_TRUE(corner) << "the Start glyph in the light menu bar";
    const QRgb ground = shot.pixel(Device(item.topLeft(), {0, 0}, ratio));
    ASSERT_PRED1(dark, ground) << "the dark menu bar";
    std::string faint; // the outline's pixels that don't stand out from the bar
    for (QPoint p : outline)
        if (std::abs(qGray(shot.pixel(Device(*corner, p, ratio))) - qGray(ground)) < 96)
            faint += " " + std::to_string(p.x()) + "," + std::to_string(p.y());
    EXPECT_EQ(faint, "") << "of " << outline.size() << " outline pixels";

    FollowColorScheme(TColorScheme::Unstated);
    EXPECT_EQ(Shot(), light) << "light again when the preference goes";

    FollowColorScheme(TColorScheme::Dark);
    ShowRealBox(QStringLiteral("情報"), mtInformation, [&](QMessageBox& box) {
        const QImage boxShot = box.grab().toImage();
        const qreal boxRatio = boxShot.devicePixelRatio();
        EXPECT_PRED1(dark, boxShot.pixel(QPoint(3, 3) * boxRatio)) << "the box's title bar";
        EXPECT_PRED1(dark, boxShot.pixel(QPoint(3, box.height() - 4) * boxRatio)) << "the box's face";
    });
}

INSTANTIATE_TEST_SUITE_P(ColorScheme, ColorSchemeTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorScheme, ADarkPaletteOfTheDesktopsOwnStays)
{
    const QPalette own(QColor(0x20, 0x28, 0x30)); // as KDE's dark colour scheme gives Qt one
    QApplication::setPalette(own);
    FollowColorScheme(TColorScheme::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), own.color(QPalette::Button));
    FollowColorScheme(TColorScheme::Unstated);
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), own.color(QPalette::Button));
    QApplication::setPalette(QPalette());
}

} // namespace
