// The title bars the game's windows draw themselves where the compositor draws none: the buttons, the room, the clicks.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <QWindow>

#include "GameFixture.h"
#include "RealBox.h"
#include "Desktop.h"
#include "DesktopForTests.h"
#include "Dialogs.h"

namespace {

constexpr QSize kClientSize(289, 305);

} // namespace

void PrintTo(const TTitleButtons& b, std::ostream* out)
{
    *out << (b.minimise ? "minimise " : "") << (b.maximise ? "maximise " : "") << (b.close ? "close" : "");
}

namespace {

// Table rows show in failure messages by their names.
template <class Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Windows made while it lives draw their own title bars, as on GNOME, with
// every button a window can use at the right end.
struct OwnTitleBars {
    OwnTitleBars()
    {
        DrawOwnTitleBars(true);
        UseButtonLayout(ParseButtonLayout(u":minimize,maximize,close"));
    }
    ~OwnTitleBars()
    {
        UseButtonLayout(std::nullopt);
        DrawOwnTitleBars(std::nullopt);
    }
};

// The game's window with its own title bar. (OwnTitleBars comes first, so
// it is in force when the fixture's TForm1 is made.)
class TitleBarTest : private OwnTitleBars, public GameTest {
protected:
    // The game's window is the application's, and owns the boxes.
    TitleBarTest() : previous_(BoxOwner()) { OwnBoxesBy(&form); }
    ~TitleBarTest() override { OwnBoxesBy(previous_); }

    QWidget& Bar()
    {
        QWidget* bar = TitleBarOf(form);
        EXPECT_NE(bar, nullptr);
        return bar ? *bar : static_cast<QWidget&>(form);
    }

private:
    QWidget* previous_;
};

// What a window's bar shows: the buttons at each of its ends, from the left.
struct TSeenButtons {
    std::vector<TTitleButton> left;
    std::vector<TTitleButton> right;
    friend bool operator==(const TSeenButtons&, const TSeenButtons&) = default;
};

void PrintTo(const std::vector<TTitleButton>& buttons, std::ostream* out)
{
    for (const TTitleButton button : buttons)
        *out << (button == TTitleButton::Minimise   ? "minimise "
                 : button == TTitleButton::Maximise ? "maximise "
                                                    : "close ");
}

void PrintTo(const TSeenButtons& seen, std::ostream* out)
{
    *out << "left: ";
    PrintTo(seen.left, out);
    *out << "| right: ";
    PrintTo(seen.right, out);
}

TSeenButtons SeenButtons(const QWidget& window)
{
    const QWidget* bar = TitleBarOf(window);
    EXPECT_NE(bar, nullptr);
    if (!bar)
        return {};
    const TTitleBarLayout places = TitleBarLayoutOf(window);
    std::vector<std::pair<int, TTitleButton>> left, right;
    for (const auto& [button, place] : {std::pair{TTitleButton::Minimise, places.minimise},
                                        std::pair{TTitleButton::Maximise, places.maximise},
                                        std::pair{TTitleButton::Close, places.close}}) {
        if (place.isEmpty())
            continue;
        EXPECT_TRUE(bar->rect().contains(place)) << "inside the bar";
        EXPECT_FALSE(place.intersects(places.title)) << "beside the title";
        (place.center().x() < bar->width() / 2 ? left : right).emplace_back(place.x(), button);
    }
    TSeenButtons seen;
    for (auto [side, buttons] : {std::pair{&left, &seen.left}, std::pair{&right, &seen.right}}) {
        std::sort(side->begin(), side->end());
        for (const auto& placed : *side)
            buttons->push_back(placed.second);
    }
    return seen;
}

// The real box the game shows, looked at while it is up, then answered by
// `answer` (by default, its OK button).
TSeenButtons BoxButtons(const std::function<void(QMessageBox&)>& answer = {})
{
    TSeenButtons seen;
    ShowRealBox(QStringLiteral("警告"), mtWarning, [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget() != nullptr, BoxOwner() != nullptr) << "owned as the game's boxes are";
        seen = SeenButtons(box);
        EXPECT_TRUE(box.windowHandle() && box.windowHandle()->flags().testFlag(Qt::FramelessWindowHint))
            << "no second title bar from anyone else";
        if (answer)
            answer(box);
    });
    return seen;
}

TEST_F(TitleBarTest, TheWindowGrowsByTheBarAndKeepsItsClientArea)
{
    const QWidget& bar = Bar();
    const int top = bar.height();
    const int menu = form.MainMenu->height();
    EXPECT_GT(top, 0);
    EXPECT_EQ(bar.geometry(), QRect(0, 0, kClientSize.width(), top));
    EXPECT_EQ(form.MainMenu->geometry(), QRect(0, top, kClientSize.width(), menu));
    EXPECT_EQ(form.ClientArea->geometry(), QRect(QPoint(0, top + menu), kClientSize));
    EXPECT_EQ(form.size(), kClientSize + QSize(0, top + menu));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "still nothing to drag";
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no second title bar from anyone else";
    EXPECT_EQ(form.childAt(QPoint(kClientSize.width() / 2, top / 2)), &bar) << "nothing lies over the bar";
}

// GNOME's plain title bar: as high as GTK's, 37 with a title font that fits.
TEST_F(TitleBarTest, TheBarHasGnomesHeight)
{
    const QWidget& bar = Bar();
    if (bar.fontMetrics().height() <= 28)
        EXPECT_EQ(bar.height(), 37);
    EXPECT_GE(TitleBarLayoutOf(form).title.height(), bar.fontMetrics().height()) << "the title fits";
}

class TitleBarCornersTest : public TitleBarTest, public ::testing::WithParamInterface<qreal> {};

// The bar's top corners are rounded, the desktop showing through them, and
// nowhere else is the window see-through: not in a row of device pixels that
// the bar only partly covers at a fractional scale either.
TEST_P(TitleBarCornersTest, OnlyTheTopCornersAreSeeThrough)
{
    EXPECT_TRUE(form.testAttribute(Qt::WA_TranslucentBackground));
    // Drawn as into the window's buffer, which has an alpha channel.
    const qreal ratio = GetParam();
    QImage shot((QSizeF(form.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::transparent);
    form.render(&shot);
    const int corner = qCeil(8 * ratio); // Adwaita's radius
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "top left";
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() - 1, 0)), 0) << "top right";
    int seeThrough = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((y >= corner || (x >= corner && x < shot.width() - corner)) && qAlpha(shot.pixel(x, y)) != 255)
                ++seeThrough;
    EXPECT_EQ(seeThrough, 0) << "pixels see-through outside the corners";
}

INSTANTIATE_TEST_SUITE_P(Scales, TitleBarCornersTest, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0),
                         [](const auto& info) { return "Scale" + std::to_string(qRound(info.param * 100)); });

// The windows whose bars the rows look at.
enum class TWindowKind { TheGame, ABoxTheGameOwns, TheStartUpBox, AWindowThatCanChangeSize };

TSeenButtons SeenButtonsOf(TWindowKind kind, TForm1& form)
{
    switch (kind) {
    case TWindowKind::TheGame:
        return SeenButtons(form);
    case TWindowKind::ABoxTheGameOwns:
        return BoxButtons();
    case TWindowKind::TheStartUpBox: {
        // Before the game's window is up, a box stands alone.
        QWidget* main = BoxOwner();
        OwnBoxesBy(nullptr);
        const TSeenButtons seen = BoxButtons();
        OwnBoxesBy(main);
        return seen;
    }
    case TWindowKind::AWindowThatCanChangeSize:
        break;
    }
    QWidget window;
    window.resize(300, 200);
    AddTitleBar(window);
    window.show();
    return SeenButtons(window);
}

constexpr TTitleButton kMinimise = TTitleButton::Minimise;
constexpr TTitleButton kMaximise = TTitleButton::Maximise;
constexpr TTitleButton kClose = TTitleButton::Close;

struct LayoutCase {
    const char* name;
    const char16_t* setting; // GNOME's button-layout
    TWindowKind window;
    TSeenButtons expected;
};

class TitleBarLayoutTest : public TitleBarTest, public ::testing::WithParamInterface<LayoutCase> {};

// The desktop's layout, less what the window can't use: no maximise on a
// window of a fixed size, nothing but close on a box.
TEST_P(TitleBarLayoutTest, TheButtonsAreTheLayoutsThatTheWindowCanUse)
{
    UseButtonLayout(ParseButtonLayout(GetParam().setting));
    EXPECT_EQ(SeenButtonsOf(GetParam().window, form), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TitleBarLayoutTest,
    ::testing::Values(
        LayoutCase{"GnomesDefaultOnTheGame", u"appmenu:close", TWindowKind::TheGame, {{}, {kClose}}},
        LayoutCase{"GnomesDefaultOnABox", u"appmenu:close", TWindowKind::ABoxTheGameOwns, {{}, {kClose}}},
        LayoutCase{"AllAtTheRightOnTheGame", u":minimize,maximize,close", TWindowKind::TheGame,
                   {{}, {kMinimise, kClose}}},
        LayoutCase{"AllAtTheRightOnAResizableWindow", u":minimize,maximize,close",
                   TWindowKind::AWindowThatCanChangeSize, {{}, {kMinimise, kMaximise, kClose}}},
        LayoutCase{"AllAtTheRightOnABox", u":minimize,maximize,close", TWindowKind::ABoxTheGameOwns, {{}, {kClose}}},
        LayoutCase{"AllAtTheRightOnTheStartUpBox", u":minimize,maximize,close", TWindowKind::TheStartUpBox,
                   {{}, {kClose}}},
        LayoutCase{"AtTheLeftOnTheGame", u"close,minimize:", TWindowKind::TheGame, {{kClose, kMinimise}, {}}},
        LayoutCase{"AtTheLeftOnABox", u"close,minimize,maximize:", TWindowKind::ABoxTheGameOwns, {{kClose}, {}}},
        LayoutCase{"BothEndsOnTheGame", u"close:minimize,maximize", TWindowKind::TheGame, {{kClose}, {kMinimise}}},
        LayoutCase{"BothEndsOnAResizableWindow", u"close:minimize,maximize", TWindowKind::AWindowThatCanChangeSize,
                   {{kClose}, {kMinimise, kMaximise}}},
        LayoutCase{"WithoutAColonAllAtTheLeft", u"minimize,close", TWindowKind::TheGame, {{kMinimise, kClose}, {}}},
        LayoutCase{"ANameTwiceKeepsItsFirstPlace", u"close,menu:close,minimize,spacer,icon", TWindowKind::TheGame,
                   {{kClose}, {kMinimise}}},
        LayoutCase{"NoButtonsAtAll", u"appmenu:", TWindowKind::TheGame, {}},
        LayoutCase{"NothingButUnknownNames", u"title,help:shade", TWindowKind::ABoxTheGameOwns, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where on the bar the pointer goes down, and where it comes up.
enum class TAt { Minimise, Close, Title };

struct ClickCase {
    const char* name;
    TAt press;
    TAt release;
    bool minimised;
    bool closed;
    Qt::MouseButton button = Qt::LeftButton;
};

class TitleBarClickTest : public TitleBarTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    QPoint Where(TAt at)
    {
        const TTitleBarLayout layout = TitleBarLayoutOf(form);
        switch (at) {
        case TAt::Minimise:
            return layout.minimise.center();
        case TAt::Close:
            return layout.close.center();
        case TAt::Title:
            break;
        }
        return layout.title.center();
    }
};

TEST_P(TitleBarClickTest, AButtonActsWhenPressedAndLetGoOnIt)
{
    const ClickCase& c = GetParam();
    QTest::mousePress(&Bar(), c.button, {}, Where(c.press));
    QTest::mouseRelease(&Bar(), c.button, {}, Where(c.release));
    EXPECT_EQ(form.isMinimized(), c.minimised);
    EXPECT_EQ(!form.isVisible(), c.closed);
}

INSTANTIATE_TEST_SUITE_P(Clicks, TitleBarClickTest,
                         ::testing::Values(ClickCase{"Minimise", TAt::Minimise, TAt::Minimise, true, false},
                                           ClickCase{"Close", TAt::Close, TAt::Close, false, true},
                                           ClickCase{"PressedOnMinimiseLetGoOnClose", TAt::Minimise, TAt::Close,
                                                     false, false},
                                           ClickCase{"PressedOnTheTitleLetGoOnClose", TAt::Title, TAt::Close,
                                                     false, false},
                                           ClickCase{"OnTheTitle", TAt::Title, TAt::Title, false, false},
                                           // The compositor's window menu, where there is one; never a button's act.
                                           ClickCase{"RightClickOnClose", TAt::Close, TAt::Close, false, false,
                                                     Qt::RightButton}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleBarTest, ABoxsCloseButtonAnswersIt)
{
    bool answered = false;
    BoxButtons([&](QMessageBox& box) {
        QWidget* bar = TitleBarOf(box);
        ASSERT_NE(bar, nullptr);
        QObject::connect(&box, &QDialog::finished, [&] { answered = true; });
        const QPoint close = TitleBarLayoutOf(box).close.center();
        QTest::mouseClick(bar, Qt::LeftButton, {}, close);
    });
    EXPECT_TRUE(answered);
}

TEST_F(TitleBarTest, TheBarShowsTheTitleBetweenTheButtonsUncut)
{
    const QWidget& bar = Bar();
    const TTitleBarLayout layout = TitleBarLayoutOf(form);
    EXPECT_FALSE(layout.title.intersects(layout.minimise));
    EXPECT_FALSE(layout.title.intersects(layout.close));
    EXPECT_EQ(layout.title.center().x(), bar.rect().center().x()) << "centred over the whole bar";
    EXPECT_GE(layout.title.width(), bar.fontMetrics().horizontalAdvance(form.windowTitle()));
    EXPECT_TRUE(layout.maximise.isEmpty());
}

// A title of 120 beside two buttons at the left end, in a bar as wide as the row says.
struct TitleCase {
    const char* name;
    int barWidth;
    bool centred; // over the whole bar
    bool whole;   // not cut
};

class TitleBarTitleTest : public ::testing::TestWithParam<TitleCase> {};

// As GTK's: centred over the bar where it fits there, else moved towards the
// end with more room, and cut only where it fits nowhere between the buttons.
TEST_P(TitleBarTitleTest, TheTitleIsCentredWhereItFitsAndCutOnlyWhereItMust)
{
    constexpr int kTitleWidth = 120;
    const TitleCase& c = GetParam();
    const QSize bar(c.barWidth, 37);
    const TTitleBarLayout layout = LayOutTitleBar(bar, {.minimise = true, .close = true},
                                                  ParseButtonLayout(u"close,minimize:"), kTitleWidth);
    ASSERT_FALSE(layout.close.isEmpty());
    ASSERT_FALSE(layout.minimise.isEmpty());
    EXPECT_FALSE(layout.title.intersects(layout.close));
    EXPECT_FALSE(layout.title.intersects(layout.minimise));
    EXPECT_TRUE(QRect(QPoint(0, 0), bar).contains(layout.title));
    EXPECT_EQ(layout.title.left() == c.barWidth - 1 - layout.title.right(), c.centred);
    EXPECT_EQ(layout.title.width() >= kTitleWidth, c.whole);
    EXPECT_GT(layout.title.width(), 0);
    if (!c.centred)
        EXPECT_GT(layout.title.center().x(), c.barWidth / 2) << "towards the end without buttons";
}

INSTANTIATE_TEST_SUITE_P(Widths, TitleBarTitleTest,
                         ::testing::Values(TitleCase{"RoomToCentreIt", 500, true, true},
                                           TitleCase{"MovedAsideWhole", 260, false, true},
                                           TitleCase{"CutBetweenTheButtons", 190, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    QSize bar;
    TTitleButtons asked;
    TTitleButtons shown; // those with room in the bar
    bool titleHasRoom;
};

class TitleBarSizeTest : public ::testing::TestWithParam<SizeCase> {};

constexpr int kLine = 1; // under the bar
const TButtonLayout kAllAtTheRight{{}, {TTitleButton::Minimise, TTitleButton::Maximise, TTitleButton::Close}};

// Any bar, however small, is laid out inside itself: the buttons that fit,
// round, in order at the right end; the title centred between the ends; both
// above the line under the bar.
TEST_P(TitleBarSizeTest, ButtonsStayInsideTheBarAndInOrder)
{
    const SizeCase& c = GetParam();
    const TTitleBarLayout layout = LayOutTitleBar(c.bar, c.asked, kAllAtTheRight);
    const QRect whole(QPoint(0, 0), c.bar);
    const TTitleButtons shown{.minimise = !layout.minimise.isEmpty(),
                              .maximise = !layout.maximise.isEmpty(),
                              .close = !layout.close.isEmpty()};
    EXPECT_EQ(shown, c.shown);

    std::vector<QRect> placed; // left to right
    for (const QRect& button : {layout.minimise, layout.maximise, layout.close})
        if (!button.isEmpty())
            placed.push_back(button);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const QRect& button = placed[i];
        SCOPED_TRACE(testing::Message() << "button " << i << " of " << placed.size());
        EXPECT_TRUE(whole.contains(button)) << "inside the bar";
        EXPECT_EQ(button.width(), button.height()) << "round";
        EXPECT_EQ(button.top(), c.bar.height() - 1 - kLine - button.bottom()) << "as much air above as below";
        EXPECT_TRUE(layout.title.isEmpty() || !layout.title.intersects(button)) << "the title clear of it";
        if (i + 1 < placed.size())
            EXPECT_LT(button.right(), placed[i + 1].left()) << "left of the next";
    }
    if (!placed.empty())
        EXPECT_LT(c.bar.width() - 1 - placed.back().right(), placed.back().width()) << "at the right end";

    EXPECT_GE(layout.title.left(), 0);
    EXPECT_GE(layout.title.width(), 0);
    EXPECT_EQ(layout.title.left(), c.bar.width() - (layout.title.left() + layout.title.width())) << "centred";
    EXPECT_EQ(layout.title.top(), 0);
    EXPECT_EQ(layout.title.height(), std::max(0, c.bar.height() - kLine));
    EXPECT_EQ(layout.title.width() > 0, c.titleHasRoom);
}

constexpr TTitleButtons kAllButtons{.minimise = true, .maximise = true, .close = true};

INSTANTIATE_TEST_SUITE_P(
    Sizes, TitleBarSizeTest,
    ::testing::Values(SizeCase{"GnomesHeight", QSize(300, 37), kAllButtons, kAllButtons, true},
                      SizeCase{"Wide", QSize(300, 30), kAllButtons, kAllButtons, true},
                      SizeCase{"TheGamesButtons", QSize(300, 30), {.minimise = true, .close = true},
                                 {.minimise = true, .close = true}, true},
                      SizeCase{"ABoxsButton", QSize(300, 30), {.close = true}, {.close = true}, true},
                      SizeCase{"RoomForTwoButtons", QSize(60, 30), kAllButtons, {.maximise = true, .close = true},
                                 false},
                      SizeCase{"RoomForTheCloseButton", QSize(30, 30), kAllButtons, {.close = true}, false},
                      SizeCase{"RoomForNoButton", QSize(20, 30), kAllButtons, {}, false},
                      SizeCase{"TooLowForButtons", QSize(300, 8), kAllButtons, {}, true},
                      SizeCase{"NoRoomAtAll", QSize(0, 0), kAllButtons, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
