// The title bars the game's windows draw themselves where the compositor draws none: the buttons, the room, the clicks.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMessageBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <QWindow>

#include "GameFixture.h"
#include "RealBox.h"
#include "Desktop.h"
#include "DesktopForTests.h"
#include "Dialogs.h"
#include "PrivateBus.h"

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

// A paint device that keeps the text painted on it: each run with the font
// the painter drew it in and where it began, in the painter's own units.
// Whatever else is painted it lets go. It has `ratio` device pixels to a
// unit, as a window's buffer at that scale.
class TTextRecorder : public QPaintDevice {
public:
    struct TRun {
        QString text;
        QFont font;
        QPointF at;
    };

    TTextRecorder(QSize size, qreal ratio) : size_(size), ratio_(ratio) {}
    ~TTextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<TRun>& Runs() const { return engine_.runs; }
    // All of it, from the left.
    QString Text() const
    {
        std::vector<TRun> runs = engine_.runs;
        std::stable_sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.at.x() < b.at.x(); });
        QString text;
        for (const TRun& run : runs)
            text += run.text;
        return text;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return qCeil(size_.width() * ratio_);
        case PdmHeight:
            return qCeil(size_.height() * ratio_);
        case PdmWidthMM:
            return qRound(size_.width() * 25.4 / kDpi);
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / kDpi);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDpi;
        case PdmDevicePixelRatio:
            return qCeil(ratio_);
        case PdmDevicePixelRatioScaled:
            return qRound(ratio_ * devicePixelRatioFScale());
        default: // later releases' finer ratio: the scaled one stands in for it
            break;
        }
        return 0;
    }

private:
    static constexpr int kDpi = 96; // as QImage's

    class TEngine : public QPaintEngine {
    public:
        TEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            runs.push_back({item.text(), item.font(), at});
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<TRun> runs;
    };

    QSize size_;
    qreal ratio_;
    mutable TEngine engine_;
};

// Where the desktop puts the buttons, for the game's window, whose buttons
// are minimise and close.
struct ButtonsRow {
    const char* name;
    const char16_t* layout; // GNOME's button-layout
    bool any;               // a button shows
};

// The desktop's title font, and whether the game's title fits beside the
// game's buttons in it (nullopt: as the face the system gives for it).
struct TitleFontRow {
    const char* name;
    const char16_t* setting; // GNOME's titlebar-font
    std::optional<bool> fitsBesideButtons;
};

using TitleFontCase = std::tuple<ButtonsRow, TitleFontRow, qreal>;

const ButtonsRow kButtonRows[] = {
    {"ButtonsAtTheRight", u"appmenu:minimize,maximize,close", true},
    {"ButtonsAtTheLeft", u"close,minimize:", true},
    {"ButtonsAtBothEnds", u"close:minimize", true},
    {"NoButtons", u"appmenu:", false},
};

// The game's bar has 129 units for its title in the middle beside two
// buttons, 193 moved aside, and 257 without buttons. Its title is 132.2
// units wide in DejaVu Sans Bold 10 and 133.5 in DejaVu Sans Condensed Bold
// 13, each just too wide for the middle and each a width that Qt's
// whole-unit measure rounds down; 213.7 in DejaVu Sans Bold 16.
const TitleFontRow kTitleFontRows[] = {
    {"Installed", u"DejaVu Sans Bold 10", true},
    {"NotInstalled", u"Tappomat Nonesuch Sans Bold 11", std::nullopt}, // fontconfig gives another face
    {"Narrow", u"DejaVu Sans Condensed Bold 13", true},
    {"Wide", u"DejaVu Sans Bold 16", false},
};

std::string TitleFontCaseName(const ::testing::TestParamInfo<TitleFontCase>& info)
{
    const auto& [buttons, font, ratio] = info.param;
    return std::string(buttons.name) + font.name + "Scale" + std::to_string(qRound(ratio * 100));
}

// Windows made while it lives draw their own title bars, and read the
// desktop's title font from a portal of the tests' own; afterwards they read
// it afresh from the session's again.
class TitleBarTitleFontTest : public ::testing::TestWithParam<TitleFontCase> {
protected:
    void SetUp() override
    {
        if (!bus_.Start())
            GTEST_SKIP() << bus_.Why();
        const TitleFontRow& font = std::get<TitleFontRow>(GetParam());
        ASSERT_TRUE(bus_.StartPortal(false, 0,
                                     {{{QStringLiteral("org.gnome.desktop.wm.preferences"),
                                        QStringLiteral("titlebar-font")},
                                       QVariant(QString::fromUtf16(font.setting))}}));
        ReadTitleBarSettingsAgain();
        DrawOwnTitleBars(true);
        UseButtonLayout(ParseButtonLayout(std::get<ButtonsRow>(GetParam()).layout));
    }
    void TearDown() override
    {
        UseButtonLayout(std::nullopt);
        DrawOwnTitleBars(std::nullopt);
        ReadTitleBarSettingsAgain();
    }

    TPrivateBus bus_;
};

// The title is painted whole wherever it fits between the buttons, and cut
// only where it truly doesn't, as GTK's is: judged by what the bar painted,
// measured in the font it painted it in, at each scale.
TEST_P(TitleBarTitleFontTest, TheTitleIsPaintedWholeWhereItFits)
{
    const auto& [buttons, font, ratio] = GetParam();
    TFakeServices world;
    TForm1 form;
    form.show();
    QWidget* bar = TitleBarOf(form);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->font().families(), ParseDesktopFont(font.setting)->families()) << "the desktop's title font";
    const QString title = form.windowTitle();
    ASSERT_FALSE(title.isEmpty());

    TTextRecorder recorder(bar->size(), ratio);
    bar->render(&recorder);
    ASSERT_FALSE(recorder.Runs().empty()) << "the title is painted";
    const QFont painted = recorder.Runs().front().font;
    const QFontMetricsF metrics(painted, bar);
    const QString text = recorder.Text();

    const TTitleBarLayout layout = TitleBarLayoutOf(form);
    // The most room any title has in this bar: all there is between the buttons.
    const int widest = LayOutTitleBar(bar->size(), TitleButtonsOf(form), ParseButtonLayout(buttons.layout),
                                      std::numeric_limits<int>::max() / 2)
                           .title.width();
    const qreal titleWidth = metrics.horizontalAdvance(title);
    const bool fits = titleWidth <= widest;
    SCOPED_TRACE(testing::Message() << "title " << titleWidth << " wide in " << QFontInfo(painted).family().toStdString()
                                    << " " << QFontInfo(painted).styleName().toStdString() << ", room "
                                    << layout.title.width() << " of at most " << widest);
    if (font.fitsBesideButtons && QFontInfo(painted).family() == ParseDesktopFont(font.setting)->families().first())
        EXPECT_EQ(fits, !buttons.any || *font.fitsBesideButtons) << "the row's font as the row says";
    for (const QRect& button : {layout.minimise, layout.close})
        EXPECT_FALSE(layout.title.intersects(button)) << "the title's room is clear of the buttons";
    if (fits) {
        EXPECT_EQ(text.toStdString(), title.toStdString()) << "painted whole";
        EXPECT_LE(titleWidth, layout.title.width()) << "in a room as wide as it";
    } else {
        EXPECT_TRUE(text.endsWith(QChar(0x2026)) && title.startsWith(text.chopped(1))) << text.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(text), layout.title.width()) << "cut to its room";
        EXPECT_EQ(layout.title.width(), widest) << "cut only in the most room there is";
    }

    // And as pixels: the title's ink spans as much as the text painted, in
    // the font it was painted in, inside its room.
    QImage shot((QSizeF(bar->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::transparent);
    bar->render(&shot);
    // (Within the bar's padding, clear of its lines and its see-through corners.)
    constexpr int kPadding = 4;
    const QRgb ground = shot.pixel(qRound((layout.title.left() + 1) * ratio), qRound(kPadding * ratio));
    int inkLeft = shot.width(), inkRight = -1;
    for (int y = qCeil(kPadding * ratio); y < (bar->height() - kPadding) * ratio; ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint logical(qFloor(x / ratio), qFloor(y / ratio));
            if (layout.minimise.contains(logical) || layout.close.contains(logical) || qAlpha(shot.pixel(x, y)) < 255)
                continue;
            if (qGray(ground) - qGray(shot.pixel(x, y)) > 64) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    ASSERT_GE(inkRight, inkLeft) << "ink on the bar";
    const qreal inkWidth = (inkRight - inkLeft + 1) / ratio;
    // (Less than a glyph either way: a scaled face is hinted apart, and
    // the edges' faintest shades don't count.)
    EXPECT_NEAR(inkWidth, metrics.tightBoundingRect(text).width(), 3.0) << "the ink of what was painted";
    EXPECT_GE(inkLeft / ratio, layout.title.left() - 1.0) << "inside the title's room";
    EXPECT_LE((inkRight + 1) / ratio, layout.title.right() + 2.0) << "inside the title's room";
}

INSTANTIATE_TEST_SUITE_P(TitleFonts, TitleBarTitleFontTest,
                         ::testing::Combine(::testing::ValuesIn(kButtonRows), ::testing::ValuesIn(kTitleFontRows),
                                            ::testing::Values(1.0, 1.5, 2.0)),
                         TitleFontCaseName);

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
