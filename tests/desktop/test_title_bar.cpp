// The title bars the game's windows draw themselves where the compositor draws none: the buttons, the room, the clicks.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "GameFixture.h"
#include "RealBox.h"
#include "Desktop.h"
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

// Windows made while it lives draw their own title bars, as on GNOME.
struct OwnTitleBars {
    OwnTitleBars() { DrawOwnTitleBars(true); }
    ~OwnTitleBars() { DrawOwnTitleBars(std::nullopt); }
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

// The real box the game shows, looked at while it is up, then answered by
// `answer` (by default, its OK button).
TTitleButtons BoxButtons(const std::function<void(QMessageBox&)>& answer = {})
{
    TTitleButtons seen;
    ShowRealBox(QStringLiteral("警告"), mtWarning, [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget() != nullptr, BoxOwner() != nullptr) << "owned as the game's boxes are";
        seen = TitleButtonsOf(box);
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

struct ButtonsCase {
    const char* name;
    std::function<TTitleButtons(TForm1&)> shown;
    TTitleButtons expected;
};

class TitleBarButtonsTest : public TitleBarTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(TitleBarButtonsTest, OnlyAWindowThatCanChangeSizeCanBeMaximised)
{
    EXPECT_EQ(GetParam().shown(form), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TitleBarButtonsTest,
    ::testing::Values(
        ButtonsCase{"TheGamesWindow", [](TForm1& form) { return TitleButtonsOf(form); },
                    {.minimise = true, .maximise = false, .close = true}},
        ButtonsCase{"ABoxTheGameOwns", [](TForm1&) { return BoxButtons(); }, {.close = true}},
        ButtonsCase{"TheStartUpBox",
                    [](TForm1&) {
                        // Before the game's window is up, a box stands alone.
                        QWidget* main = BoxOwner();
                        OwnBoxesBy(nullptr);
                        const TTitleButtons seen = BoxButtons();
                        OwnBoxesBy(main);
                        return seen;
                    },
                    {.close = true}},
        ButtonsCase{"AWindowThatCanChangeSize",
                    [](TForm1&) {
                        QWidget window;
                        window.resize(300, 200);
                        AddTitleBar(window);
                        window.show();
                        return TitleButtonsOf(window);
                    },
                    {.minimise = true, .maximise = true, .close = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where on the bar the pointer goes down, and where it comes up.
enum class TAt { Minimise, Close, Title };

struct ClickCase {
    const char* name;
    TAt press;
    TAt release;
    bool minimised;
    bool closed;
};

class TitleBarClickTest : public TitleBarTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    QPoint Where(TAt at)
    {
        const TTitleBarLayout layout = LayOutTitleBar(Bar().size(), TitleButtonsOf(form));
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
    QTest::mousePress(&Bar(), Qt::LeftButton, {}, Where(c.press));
    QTest::mouseRelease(&Bar(), Qt::LeftButton, {}, Where(c.release));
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
                                           ClickCase{"OnTheTitle", TAt::Title, TAt::Title, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleBarTest, ABoxsCloseButtonAnswersIt)
{
    bool answered = false;
    BoxButtons([&](QMessageBox& box) {
        QWidget* bar = TitleBarOf(box);
        ASSERT_NE(bar, nullptr);
        QObject::connect(&box, &QDialog::finished, [&] { answered = true; });
        const QPoint close = LayOutTitleBar(bar->size(), TitleButtonsOf(box)).close.center();
        QTest::mouseClick(bar, Qt::LeftButton, {}, close);
    });
    EXPECT_TRUE(answered);
}

TEST_F(TitleBarTest, TheBarShowsTheTitleBetweenTheButtonsUncut)
{
    const QWidget& bar = Bar();
    const TTitleBarLayout layout = LayOutTitleBar(bar.size(), TitleButtonsOf(form));
    EXPECT_FALSE(layout.title.intersects(layout.minimise));
    EXPECT_FALSE(layout.title.intersects(layout.close));
    EXPECT_EQ(layout.title.center().x(), bar.rect().center().x()) << "centred over the whole bar";
    EXPECT_GE(layout.title.width(), bar.fontMetrics().horizontalAdvance(form.windowTitle()));
    EXPECT_TRUE(layout.maximise.isEmpty());
}

struct LayoutCase {
    const char* name;
    QSize bar;
    TTitleButtons asked;
    TTitleButtons shown; // those with room in the bar
    bool titleHasRoom;
};

class TitleBarLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Any bar, however small, is laid out inside itself: the buttons that fit,
// round, in order at the right end; the title centred between the ends.
TEST_P(TitleBarLayoutTest, ButtonsStayInsideTheBarAndInOrder)
{
    const LayoutCase& c = GetParam();
    const TTitleBarLayout layout = LayOutTitleBar(c.bar, c.asked);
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
        EXPECT_EQ(button.top(), c.bar.height() - 1 - button.bottom()) << "as much air above as below";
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
    EXPECT_EQ(layout.title.height(), c.bar.height());
    EXPECT_EQ(layout.title.width() > 0, c.titleHasRoom);
}

constexpr TTitleButtons kAllButtons{.minimise = true, .maximise = true, .close = true};

INSTANTIATE_TEST_SUITE_P(
    Sizes, TitleBarLayoutTest,
    ::testing::Values(LayoutCase{"Wide", QSize(300, 30), kAllButtons, kAllButtons, true},
                      LayoutCase{"TheGamesButtons", QSize(300, 30), {.minimise = true, .close = true},
                                 {.minimise = true, .close = true}, true},
                      LayoutCase{"ABoxsButton", QSize(300, 30), {.close = true}, {.close = true}, true},
                      LayoutCase{"RoomForTwoButtons", QSize(60, 30), kAllButtons, {.maximise = true, .close = true},
                                 false},
                      LayoutCase{"RoomForTheCloseButton", QSize(30, 30), kAllButtons, {.close = true}, false},
                      LayoutCase{"RoomForNoButton", QSize(20, 30), kAllButtons, {}, true},
                      LayoutCase{"TooLowForButtons", QSize(300, 8), kAllButtons, {}, true},
                      LayoutCase{"NoRoomAtAll", QSize(0, 0), kAllButtons, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
