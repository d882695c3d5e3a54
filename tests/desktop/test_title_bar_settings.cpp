// What the title bars follow of the desktop's settings: GNOME's button layout and fonts, read through a settings portal of the tests' own.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "Desktop.h"
#include "DesktopForTests.h"
#include "PrivateBus.h"

namespace {

// A setting by its namespace and key, as GNOME's portal names them.
using TSettingName = std::pair<QString, QString>;
TSettingName WindowManager(const char* key)
{
    return {QStringLiteral("org.gnome.desktop.wm.preferences"), QString::fromLatin1(key)};
}
TSettingName Interface(const char* key)
{
    return {QStringLiteral("org.gnome.desktop.interface"), QString::fromLatin1(key)};
}

// The desktop's fonts, as GNOME's settings write them.
struct FontCase {
    const char* name;
    const char16_t* setting;
    QStringList families; // none: no font at all
    int weight = QFont::Normal;
    QFont::Style style = QFont::StyleNormal;
    qreal points = 0; // 0: the application's size
    // Pixels win over points: when this is not 0, the test checks the pixel size alone and never
    // looks at points.
    int pixels = 0;
    int stretch = QFont::Unstretched;
};

class DesktopFontTest : public ::testing::TestWithParam<FontCase> {};

// Each row goes through ParseDesktopFont once, and the row's families decide what counts as
// success: a row with none expects no font at all, whatever else the text holds. "Bold 11" is such
// a row, since a weight and a size without a family make no font.
TEST_P(DesktopFontTest, AFontIsReadAsPangoWritesIt)
{
    const FontCase& c = GetParam();
    const std::optional<QFont> font = ParseDesktopFont(c.setting);
    ASSERT_EQ(font.has_value(), !c.families.isEmpty());
    // A row that rightly gives no font ends here; the checks below dereference the optional.
    if (!font)
        return;
    EXPECT_EQ(font->families(), c.families);
    EXPECT_EQ(font->weight(), c.weight);
    EXPECT_EQ(font->style(), c.style);
    EXPECT_EQ(font->stretch(), c.stretch);
    // A QFont holds its size in pixels or in points, and pointSizeF() is -1 for one set in pixels,
    // so only the unit the row gives can be compared.
    if (c.pixels)
        EXPECT_EQ(font->pixelSize(), c.pixels);
    else
        EXPECT_EQ(font->pointSizeF(), c.points ? c.points : QApplication::font().pointSizeF());
}

// Style words and the size are taken off the end of the text, and what is left is the family.
// "DejaVu Sans Mono Book 10" gives 10 points, then weight 380 for Book, then the family "DejaVu
// Sans Mono". With a comma, as in "Noto Sans, DejaVu Sans Italic 10.5", the words after the last
// family style the whole list. The fields are positional, so a row that sets a stretch must also
// spell out 0 pixels.
INSTANTIATE_TEST_SUITE_P(
    Settings, DesktopFontTest,
    ::testing::Values(
        FontCase{"GnomesTitleFont", u"Cantarell Bold 11", {"Cantarell"}, QFont::Bold, QFont::StyleNormal, 11},
        FontCase{"GnomesInterfaceFont", u"Adwaita Sans 11", {"Adwaita Sans"}, QFont::Normal, QFont::StyleNormal, 11},
        FontCase{"SeveralFamilies", u"Noto Sans, DejaVu Sans Italic 10.5", {"Noto Sans", "DejaVu Sans"}, QFont::Normal,
                 QFont::StyleItalic, 10.5},
        FontCase{"AWeightAfterAFamilyOfThreeWords", u"DejaVu Sans Mono Book 10", {"DejaVu Sans Mono"}, 380,
                 QFont::StyleNormal, 10},
        FontCase{"StyleWordsInAnyCase", u"Sans semi-bold OBLIQUE 9", {"Sans"}, QFont::DemiBold, QFont::StyleOblique, 9},
        FontCase{"TheLastWeightWins", u"Sans Light Bold 10", {"Sans"}, QFont::Bold, QFont::StyleNormal, 10},
        FontCase{"AStretch", u"Ubuntu Condensed 12", {"Ubuntu"}, QFont::Normal, QFont::StyleNormal, 12, 0,
                 QFont::Condensed},
        FontCase{"InPixels", u"Sans 16px", {"Sans"}, QFont::Normal, QFont::StyleNormal, 0, 16},
        FontCase{"NoSize", u"Cantarell", {"Cantarell"}},
        FontCase{"NoFamily", u"Bold 11", {}},
        FontCase{"Nothing", u"", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bus of the tests' own, where the title bars read the desktop's settings
// afresh; afterwards they read them afresh from the session's again.
class TitleBarSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus_.Start())
            GTEST_SKIP() << bus_.Why();
        ReadTitleBarSettingsAgain();
    }
    // GoogleTest calls this even when SetUp skipped the test, and before bus_ is destroyed.
    void TearDown() override { ReadTitleBarSettingsAgain(); }

    // The change reaches the title bars through the event loop, so a caller has to wait for its
    // effect rather than check at once.
    void Announce(const TSettingName& name, const QString& value)
    {
        bus_.AnnounceChange(name.first, name.second, QVariant(value));
    }

    TPrivateBus bus_;
};

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

struct SettingsCase {
    const char* name;
    // An empty map is not the same as nullopt: it starts a portal that answers but has none of the
    // settings.
    std::optional<TPortalSettings> portal; // nullopt: none on the bus
    TButtonLayout layout;
    QFont (*font)(); // made once Qt has started
};

// The parameter comes from WithParamInterface because TestWithParam would bring in a second
// ::testing::Test beside the fixture's own.
class DesktopTitleSettingsTest : public TitleBarSettingsTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(DesktopTitleSettingsTest, TheLayoutAndTheFontAreTheDesktopsOrGnomesDefault)
{
    const SettingsCase& c = GetParam();
    // The portal has to be on the bus before the first question below, or the answers would be the
    // defaults.
    if (c.portal)
        ASSERT_TRUE(bus_.StartPortal(false, 0, *c.portal));
    EXPECT_EQ(DesktopButtonLayout(), c.layout);
    const QFont font = DesktopTitleFont();
    const QFont expected = c.font();
    EXPECT_EQ(font.families(), expected.families());
    EXPECT_EQ(font.weight(), expected.weight());
    EXPECT_EQ(font.pointSizeF(), expected.pointSizeF());
}

// The first list is the left end of the bar, the second the right: "close,minimize:" fills only
// the first, this default only the second.
const TButtonLayout kGnomesDefault{{}, {TTitleButton::Close}};

// The title font falls back in steps: titlebar-font, then font-name in bold, then the
// application's font in bold. In the last row the first is a number and the second, "Bold 10",
// names no family, so both steps fail and the application's font is used.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopTitleSettingsTest,
    ::testing::Values(
        SettingsCase{"NoPortal", std::nullopt, kGnomesDefault, [] { return Bold(QApplication::font()); }},
        SettingsCase{"GnomesOwn",
                     TPortalSettings{{WindowManager("button-layout"), QVariant(QStringLiteral("close,minimize:"))},
                                     {WindowManager("titlebar-font"), QVariant(QStringLiteral("Cantarell Bold 11"))},
                                     {Interface("font-name"), QVariant(QStringLiteral("Cantarell 11"))}},
                     {{TTitleButton::Close, TTitleButton::Minimise}, {}},
                     [] { return *ParseDesktopFont(u"Cantarell Bold 11"); }},
        // As GNOME 48 and later, whose title font is its interface font in bold.
        SettingsCase{"OnlyAnInterfaceFont",
                     TPortalSettings{{Interface("font-name"), QVariant(QStringLiteral("Adwaita Sans 10"))}},
                     kGnomesDefault, [] { return Bold(*ParseDesktopFont(u"Adwaita Sans 10")); }},
        // As KDE's portal, which has neither namespace.
        SettingsCase{"APortalWithoutThem", TPortalSettings{}, kGnomesDefault,
                     [] { return Bold(QApplication::font()); }},
        SettingsCase{"SettingsOfAnotherType",
                     TPortalSettings{{WindowManager("button-layout"), QVariant(1u)},
                                     {WindowManager("titlebar-font"), QVariant(2u)},
                                     {Interface("font-name"), QVariant(QStringLiteral("Bold 10"))}},
                     kGnomesDefault, [] { return Bold(QApplication::font()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A bar follows the desktop as its settings change: its buttons move, and
// the window grows and shrinks with the bar's font.
TEST_F(TitleBarSettingsTest, ABarFollowsTheDesktopsChanges)
{
    ASSERT_TRUE(bus_.StartPortal(false, 0,
                                 {{WindowManager("button-layout"), QVariant(QStringLiteral("appmenu:close"))},
                                  {WindowManager("titlebar-font"), QVariant(QStringLiteral("Sans Bold 9"))}}));
    QWidget window;
    window.resize(300, 200);
    AddTitleBar(window);
    window.show();
    // The pointer and the height below are kept through all three changes, so the test relies on
    // the bar being altered in place, not replaced.
    const QWidget* bar = TitleBarOf(window);
    ASSERT_NE(bar, nullptr);
    const int height = bar->height();
    // The close button must start in the right half, or the move to the left checked next would
    // prove nothing.
    ASSERT_GT(TitleBarLayoutOf(window).close.left(), window.width() / 2);

    Announce(WindowManager("button-layout"), QStringLiteral("close:"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TitleBarLayoutOf(window).close.right() < window.width() / 2; }, 5000))
        << "the close button moves to the left end";

    Announce(WindowManager("titlebar-font"), QStringLiteral("Sans Bold 40"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->height() > height; }, 5000)) << "a larger title, a higher bar";
    EXPECT_EQ(window.contentsMargins().top(), bar->height()) << "the window's contents lie below the bar";
    EXPECT_GE(TitleBarLayoutOf(window).title.height(), bar->fontMetrics().height());

    // The first font again must give exactly the first height, so nothing of the larger size may
    // linger in the bar or in the window's top margin.
    Announce(WindowManager("titlebar-font"), QStringLiteral("Sans Bold 9"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->height() == height; }, 5000)) << "and back";
    EXPECT_EQ(window.contentsMargins().top(), height);
}

} // namespace
