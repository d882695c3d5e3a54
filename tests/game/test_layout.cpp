// The main window as laid out: the window, every control's place, stacking, keyboard, menu bar and fonts.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QFontInfo>
#include <QHelpEvent>
#include <QRawFont>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolTip>

#include "GameFixture.h"

namespace {

// Checks the window as the fixture opens it: sizes, places, stacking, keyboard, tooltips, fonts
// and menu bar. Tables of named rows drive the repeated checks, and their positions are relative
// to the client area, which begins below the menu bar. Where controls overlap, childAt() tells
// which one is uppermost. The menu bar's look is checked by drawing it into an image and searching
// that for the glyph's exact pixels. Tests that type keys need an active window, so they wait for
// one and assert it first.
constexpr QSize kClientSize(289, 305);

// Texts compared as UTF-8, so that a failure shows them readably.
std::string U8(const QString& text) { return text.toStdString(); }

// Table rows show in failure messages by their names.
template <class Row>
    requires requires(const Row& row) { row.name; }
// GoogleTest finds this overload because the row types share its namespace; without it a row would
// be printed as raw bytes. The constraint keeps it off types that have no `name`.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// ---- The window ------------------------------------------------------------

TEST_F(GameTest, WindowIsFixedAroundItsClientAreaAndCentred)
{
    EXPECT_EQ(U8(form.windowTitle()), "Tappomat ver0.11");
    // The bar's height depends on style and font, so it is measured. With a bar 22 high, the whole
    // window would be 289 by 327.
    const int bar = form.MainMenu->height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(form.MainMenu->geometry(), QRect(0, 0, kClientSize.width(), bar));
    EXPECT_EQ(form.ClientArea->geometry(), QRect(QPoint(0, bar), kClientSize));
    EXPECT_EQ(form.size(), kClientSize + QSize(0, bar));
    EXPECT_EQ(form.minimumSize(), form.size()) << "the user can't drag the size";
    EXPECT_EQ(form.maximumSize(), form.size());

    const Qt::WindowFlags flags = form.windowFlags();
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(flags.testFlag(hint)) << "title-bar hint " << int(hint);

    // Centres are whole pixels, so rounding can put them one apart. manhattanLength() adds both
    // distances, so a pixel off in x and in y together is already too much.
    const QPoint offCentre = form.frameGeometry().center() - form.screen()->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
}

TEST_F(GameTest, WindowIsCentredOnlyWhenFirstShown)
{
    // Stands for a move by the user: centring again on the second show() would lose this position.
    form.move(10, 20);
    form.hide();
    form.show();
    EXPECT_EQ(form.pos(), QPoint(10, 20));
}

TEST_F(GameTest, WindowIsFilledWithTheButtonFaceColour)
{
    // A button face unlike any window colour, to tell the two roles apart.
    QPalette palette = form.palette();
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    form.setPalette(palette);
    // The targets cover the point sampled below, so they go down first.
    for (TButton* target : form.Targets)
        target->setVisible(false);
    const QImage shot = form.grab().toImage();
    // The grabbed image includes the menu bar, so the client area's point has to be shifted down
    // by the bar's height.
    EXPECT_EQ(shot.pixelColor(form.ClientArea->mapTo(&form, QPoint(150, 150))), QColor(10, 200, 30))
        << "no picture loaded, no target up";
}

// ---- Every control in its place ----------------------------------------------

struct Placement {
    const char* name;
    QRect rect;
};

class ControlPlacement : public GameTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(ControlPlacement, IsTheLayouts)
{
    const QWidget* control = form.ClientArea->findChild<QWidget*>(QLatin1String(GetParam().name));
    ASSERT_NE(control, nullptr);
    // geometry() is relative to the parent, so the rectangles in the table hold only for direct
    // children of the client area.
    EXPECT_EQ(control->parentWidget(), form.ClientArea);
    EXPECT_EQ(control->geometry(), GetParam().rect);
    EXPECT_FALSE(control->isHidden()) << "everything is up when the window opens";
}

// A row's name becomes part of its test's name, so it must be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layout, ControlPlacement,
    ::testing::Values(Placement{"Label1", {192, 288, 62, 17}}, Placement{"Image1", {0, 0, 289, 289}},
                      Placement{"Bu01", {0, 0, 97, 97}}, Placement{"Bu02", {96, 0, 97, 97}},
                      Placement{"Bu03", {192, 0, 97, 97}}, Placement{"Bu04", {0, 96, 97, 97}},
                      Placement{"Bu05", {96, 96, 97, 97}}, Placement{"Bu06", {192, 96, 97, 97}},
                      Placement{"Bu07", {0, 192, 97, 97}}, Placement{"Bu08", {96, 192, 97, 97}},
                      Placement{"Bu09", {192, 192, 97, 97}}, Placement{"Bu10", {64, 64, 65, 65}},
                      Placement{"Bu11", {160, 64, 65, 65}}, Placement{"Bu12", {64, 160, 65, 65}},
                      Placement{"Bu13", {160, 160, 65, 65}}, Placement{"Bu14", {8, 120, 49, 49}},
                      Placement{"Bu15", {120, 8, 49, 49}}, Placement{"Bu16", {232, 120, 49, 49}},
                      Placement{"Bu17", {120, 232, 49, 49}}, Placement{"ProgressBar1", {0, 288, 193, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, ControlsStartAsLaidOut)
{
    for (TButton* target : form.Targets)
        EXPECT_EQ(U8(target->text()), "PUSH!!") << U8(target->objectName());
    EXPECT_EQ(U8(form.Label1->text()), "Score = ");
    EXPECT_EQ(form.ProgressBar1->minimum(), 0);
    EXPECT_EQ(form.ProgressBar1->maximum(), kGameTicks);
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.ProgressBar1->Step(), 1);
    EXPECT_FALSE(form.ProgressBar1->isTextVisible());
    EXPECT_TRUE(form.Image1->Stretch());
    EXPECT_TRUE(form.Image1->Picture()->Empty());
}

// ---- Stacking ------------------------------------------------------------------

constexpr int kAllUp = -1;

// A set of raised targets, a point in the client area and the control expected on top there. An
// empty `up` leaves just the picture, the bar and the label.
struct Stacking {
    const char* name;
    std::vector<int> up; // target numbers (Bu01 is 1), or {kAllUp}
    QPoint where;
    const char* uppermost;
};

class StackingTest : public GameTest, public ::testing::WithParamInterface<Stacking> {
protected:
    // Puts exactly the given targets up, showing them from the top of the
    // stack down: if showing raised a button, the last shown would end up on top.
    void PutUp(const std::vector<int>& up)
    {
        // kAllUp counts only as the sole element. Beside other numbers it would match no target,
        // since i + 1 starts at 1.
        const bool all = up == std::vector<int>{kAllUp};
        // Everything goes down first, because the targets are up at launch and the loop after this
        // one only shows.
        for (int i = 0; i < kTargetCount; ++i)
            form.Targets[i]->setVisible(false);
        for (int i = 0; i < kTargetCount; ++i)
            if (all || std::find(up.begin(), up.end(), i + 1) != up.end())
                form.Targets[i]->setVisible(true);
    }
};

TEST_P(StackingTest, UppermostControlThere)
{
    const Stacking& c = GetParam();
    PutUp(c.up);
    // childAt() passes over hidden children, so a target that is down gives way to what lies
    // beneath it.
    const QWidget* hit = form.ClientArea->childAt(c.where);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(U8(hit->objectName()), c.uppermost);
}

// The points sit on shared edges. Column 96 belongs to Bu01 and Bu02, and the lower number wins;
// at (192, 192) Bu05, Bu06, Bu08 and Bu09 meet over Bu13, and Bu05 wins. The bar ends at x 192,
// where the label begins, so 193 is the first column the label has to itself. Row 288 is the last
// of the picture and of the bottom targets but the first of the label, hence the pair of points at
// y 288 and 289.
INSTANTIATE_TEST_SUITE_P(
    Layout, StackingTest,
    ::testing::Values(Stacking{"SmallInsideItsUpLargeReachesTheLarge", {kAllUp}, {32, 144}, "Bu04"},
                      Stacking{"SmallWithItsLargeDown", {1, 2, 3, 5, 6, 7, 8, 9, 14}, {32, 144}, "Bu14"},
                      Stacking{"MediumUnderLarge", {1, 10}, {70, 70}, "Bu01"},
                      Stacking{"MediumWhereTheLargeLeavesIt", {1, 10}, {110, 110}, "Bu10"},
                      Stacking{"SeamBetweenLeftAndRight", {kAllUp}, {96, 48}, "Bu01"},
                      Stacking{"SeamBetweenTopAndBottom", {kAllUp}, {48, 96}, "Bu01"},
                      Stacking{"SeamCrossing", {kAllUp}, {192, 192}, "Bu05"},
                      Stacking{"SeamBetweenLaterLarges", {8, 9}, {192, 240}, "Bu08"},
                      Stacking{"BarOverTheLabel", {kAllUp}, {192, 288}, "ProgressBar1"},
                      Stacking{"LabelBesideTheBar", {kAllUp}, {193, 296}, "Label1"},
                      Stacking{"BarOverTheBottomRowOfTargets", {kAllUp}, {48, 288}, "ProgressBar1"},
                      Stacking{"TargetOverPictureAndLabel", {kAllUp}, {220, 288}, "Bu09"},
                      Stacking{"PictureOverTheLabelsTopRow", {}, {220, 288}, "Image1"},
                      Stacking{"LabelBelowThePicture", {}, {220, 289}, "Label1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Keyboard --------------------------------------------------------------------

class KeyboardTest : public GameTest {
protected:
    // An ASSERT returns from its function, which a constructor doesn't allow, so the outcome is
    // kept in `active` for the tests to assert.
    KeyboardTest()
    {
        form.activateWindow();
        active = QTest::qWaitForWindowActive(&form);
    }
    // The names of the controls that Tab visits from the focused one, `count` times.
    std::vector<std::string> Tabs(int count)
    {
        std::vector<std::string> visited;
        for (int i = 0; i < count; ++i) {
            // Asks for the focus widget anew on each pass, since the previous Tab has moved the
            // focus. There must be one: the window has to be active.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(U8(QApplication::focusWidget()->objectName()));
        }
        return visited;
    }
    static std::vector<std::string> Names(std::initializer_list<int> numbers)
    {
        std::vector<std::string> names;
        // Pads to two digits as the object names do: 2 gives "Bu02" and 13 gives "Bu13".
        for (int n : numbers)
            names.push_back(U8(QStringLiteral("Bu%1").arg(n, 2, 10, QLatin1Char('0'))));
        return names;
    }
    // False if the window didn't become active in time; there may then be no focus widget to send
    // keys to.
    bool active = false;
};

TEST_F(KeyboardTest, FocusStartsOnTheFirstTargetAndTabGoesInOrder)
{
    ASSERT_TRUE(active);
    ASSERT_EQ(QApplication::focusWidget(), form.Bu01);
    // Seventeen Tabs go once round the targets and end on Bu01 again, so no other control takes a
    // turn.
    EXPECT_EQ(Tabs(kTargetCount), Names({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1}));
    EXPECT_EQ(form.ProgressBar1->focusPolicy(), Qt::NoFocus);
}

TEST_F(KeyboardTest, TabSkipsTargetsThatAreDown)
{
    ASSERT_TRUE(active);
    // Leaves gaps of three sorts: right after the start, two in a row, and the last target before
    // the order wraps round.
    for (TButton* down : {form.Bu02, form.Bu13, form.Bu14, form.Bu17})
        down->setVisible(false);
    form.Bu01->setFocus();
    // Thirteen targets are still up, so the thirteenth Tab is back on Bu01 and the fourteenth
    // skips Bu02 a second time.
    EXPECT_EQ(Tabs(14), Names({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 1, 3}));
}

TEST_F(KeyboardTest, ClickingTheBarLeavesTheFocusWhereItIs)
{
    ASSERT_TRUE(active);
    // Not the first target, so a focus that fell back to Bu01 would be noticed.
    form.Bu05->setFocus();
    QTest::mouseClick(form.ProgressBar1, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(QApplication::focusWidget(), form.Bu05);
}

// A key that should press the focused target. Qt has separate codes for the main Return key and
// the keypad's Enter, so both have a row.
struct ClickKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class KeyClickTest : public KeyboardTest, public ::testing::WithParamInterface<ClickKey> {};

TEST_P(KeyClickTest, ClicksTheFocusedTarget)
{
    ASSERT_TRUE(active);
    Start();
    TickSpawning(4); // Bu05 up
    form.Bu05->setFocus();
    QTest::keyClick(form.Bu05, GetParam().key, GetParam().modifiers);
    // Bu05 is one of the large targets, worth one point.
    EXPECT_EQ(form.Score, 1);
    EXPECT_FALSE(form.Bu05->Visible());
}

INSTANTIATE_TEST_SUITE_P(Layout, KeyClickTest,
                         ::testing::Values(ClickKey{"Space", Qt::Key_Space, {}},
                                           ClickKey{"Return", Qt::Key_Return, {}},
                                           ClickKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Tooltips ----------------------------------------------------------------------

struct Hint {
    const char* name;
    QPoint where;
    const char* text;
};

class TooltipTest : public GameTest, public ::testing::WithParamInterface<Hint> {};

TEST_P(TooltipTest, ShowsTheHint)
{
    const Hint& c = GetParam();
    QWidget* there = form.ClientArea->childAt(c.where);
    ASSERT_NE(there, nullptr);
    // A help event carries its position relative to the receiving widget. The label's corner is
    // (192, 288), so (230, 296) becomes (38, 8).
    const QPoint local = there->mapFrom(form.ClientArea, c.where);
    QHelpEvent help(QEvent::ToolTip, local, there->mapToGlobal(local));
    // Sent straight to the control, which saves moving the mouse there and waiting for the tooltip
    // delay.
    QApplication::sendEvent(there, &help);
    EXPECT_EQ(U8(QToolTip::text()), c.text);
    // The application has a single tooltip, so this one is dismissed before another test reads the
    // text.
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Layout, TooltipTest,
                         ::testing::Values(Hint{"Score", {230, 296}, "得点"}, Hint{"TimeBar", {100, 296}, "制限時間"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Fonts ---------------------------------------------------------------------------

TEST_F(GameTest, FontsAreTheLayoutsOrAProportionalJapaneseGothic)
{
    struct Use {
        const QWidget* widget;
        int pixels;
    };
    // fontconfig names a face in the user's language where the font has a name
    // in it ("IPA Pゴシック" under ja_JP), so the face set-up installs is
    // compared under the name that asking for it gives.
    const QFontInfo ipa{QFont(QStringLiteral("IPAPGothic"))};
    // A family that doesn't exist gets the fallback face. If IPAPGothic gave that same face, the
    // comparisons below couldn't tell the intended font from the fallback.
    ASSERT_NE(U8(ipa.family()), U8(QFontInfo(QFont(QStringLiteral("no such font family"))).family()))
        << "set-up installs IPAPGothic";
    for (const Use& use : {Use{&form, 12}, Use{form.Bu01, 12}, Use{form.Bu17, 12}, Use{form.Label1, 17}}) {
        const std::string who = U8(use.widget->objectName());
        const QFont font = use.widget->font();
        // QFont reports the family that was asked for, whether or not it is installed.
        EXPECT_EQ(U8(font.family()), "ＭＳ Ｐゴシック") << who;
        EXPECT_EQ(font.pixelSize(), use.pixels) << who;
        // QFontInfo reports the face actually found for that request, so from here on the checks
        // concern what the user sees.
        const QFontInfo shown(font);
        EXPECT_EQ(U8(shown.family()), U8(ipa.family())) << who;
        EXPECT_FALSE(shown.fixedPitch()) << who;
        EXPECT_EQ(shown.pixelSize(), use.pixels) << who;
        // This character begins the score's tooltip; a face that lacks it can't show the Japanese
        // texts by itself.
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(U'得')) << who;
    }
}

// ---- The menu bar -----------------------------------------------------------------------

struct Command {
    const char* name;
    int index; // on the bar
    const char* caption;
    QKeyCombination mnemonic;
    const char* hint;
    const char* glyph;
};

const Command kStart{"Start", 0, "開始(&S)", Qt::ALT | Qt::Key_S, "ゲームを開始します", ":/start.bmp"};
const Command kExit{"Exit", 1, "終了(&E)", Qt::ALT | Qt::Key_E, "終了します", ":/exit.bmp"};

// Where `glyph`, enlarged `scale` times, appears in `shot`: every pixel that
// isn't the glyph's background matches exactly, and where the glyph has its
// background the shot doesn't (the background is left transparent).
std::optional<QPoint> FindGlyph(const QImage& shot, const QImage& glyph, int scale)
{
    // The glyph's bottom-left pixel defines its background colour.
    const QRgb background = glyph.pixel(0, glyph.height() - 1);
    const QSize size = glyph.size() * scale;
    // The comparison with <= lets the glyph touch the far edges. A shot smaller than the enlarged
    // glyph gets no pass at all and ends in nullopt.
    for (int y = 0; y + size.height() <= shot.height(); ++y) {
        for (int x = 0; x + size.width() <= shot.width(); ++x) {
            bool match = true;
            // Testing `match` in both loop conditions leaves this position at its first wrong
            // pixel.
            for (int gy = 0; match && gy < size.height(); ++gy) {
                for (int gx = 0; match && gx < size.width(); ++gx) {
                    // Integer division repeats the source pixels: at scale 2, gx 0 and 1 both read
                    // column 0 and gx 2 and 3 read column 1.
                    const QRgb want = glyph.pixel(gx / scale, gy / scale);
                    // Alpha is forced to opaque on both sides so that colours alone are compared;
                    // a fully transparent pixel of the shot counts as black.
                    const QRgb got = shot.pixel(x + gx, y + gy) | 0xff000000u;
                    // Demanding a different colour in the background rejects a glyph drawn with
                    // its background still showing.
                    match = want == background ? got != background : got == (want | 0xff000000u);
                }
            }
            if (match)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Gives tests the bar's items, pictures of them and real clicks on them. The pictures are rendered
// into an image, so they don't depend on what is on screen.
class MenuBarTest : public GameTest {
protected:
    QAction* Item(int i) const { return form.MainMenu->actions().at(i); }
    QImage Shot(qreal scale) const
    {
        // The image is sized in device pixels, while the ratio set next lets render() keep working
        // in the bar's own units. At scale 2 a bar 289 wide fills 578 columns.
        QImage shot(form.MainMenu->size() * scale, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(scale);
        // A new QImage has undefined contents, so it is cleared before the bar is drawn.
        shot.fill(Qt::transparent);
        form.MainMenu->render(&shot);
        return shot;
    }
    QImage ItemShot(QAction* item, qreal scale) const
    {
        const QRect r = form.MainMenu->actionGeometry(item);
        // copy() counts in device pixels but actionGeometry() doesn't, hence the scaling: an item
        // at x 60 begins at column 120 at scale 2.
        return Shot(scale).copy(QRect(r.topLeft() * scale, r.size() * scale));
    }
    void ClickItem(QAction* item)
    {
        // Clicks the bar itself at the item's place instead of triggering the action, so a
        // disabled item gets the chance to ignore it.
        QTest::mouseClick(form.MainMenu, Qt::LeftButton, {}, form.MainMenu->actionGeometry(item).center());
    }
    bool Activate()
    {
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }
};

TEST_F(MenuBarTest, HoldsTwoCommandsDirectly)
{
    ASSERT_EQ(form.MainMenu->actions().size(), 2);
    EXPECT_EQ(Item(0), form.Menu1);
    EXPECT_EQ(Item(1), form.Menu2);
    for (const QAction* item : form.MainMenu->actions())
        EXPECT_EQ(item->menu(), nullptr) << "no drop-down menus";
}

class CommandTest : public MenuBarTest, public ::testing::WithParamInterface<Command> {};

TEST_P(CommandTest, HasItsCaptionMnemonicHintAndGlyph)
{
    const Command& c = GetParam();
    const QAction* item = Item(c.index);
    EXPECT_EQ(U8(item->text()), c.caption);
    EXPECT_EQ(QKeySequence::mnemonic(item->text()), QKeySequence(c.mnemonic));
    EXPECT_EQ(U8(item->statusTip()), c.hint);
    EXPECT_EQ(form.findChild<QStatusBar*>(), nullptr) << "the hints have nowhere to show";
    EXPECT_TRUE(item->isEnabled());
    const QImage glyph(QString::fromLatin1(c.glyph));
    // Also catches a picture that failed to load, whose size is empty.
    ASSERT_EQ(glyph.size(), QSize(16, 16));
    // QImages of different formats compare as unequal, so both are converted to the same one
    // first.
    EXPECT_EQ(item->icon().pixmap(glyph.size(), 1.0).toImage().convertToFormat(QImage::Format_RGB32),
              glyph.convertToFormat(QImage::Format_RGB32));
}

TEST_P(CommandTest, ShowsItsGlyphBesideItsCaption)
{
    const Command& c = GetParam();
    const QImage glyph(QString::fromLatin1(c.glyph));
    const QImage shot = ItemShot(Item(c.index), 1);
    const std::optional<QPoint> at = FindGlyph(shot, glyph, 1);
    ASSERT_TRUE(at) << "glyph not found whole on the bar";
    // The caption takes the room to the right of the glyph: something is drawn there.
    const QImage caption = shot.copy(at->x() + glyph.width(), 0, shot.width() - at->x() - glyph.width(), shot.height());
    // Makes sure there is room for a caption: more than 32 pixels beside a 16-pixel glyph.
    EXPECT_GT(caption.width(), 2 * glyph.width());
    // Takes the pixel at the right edge, halfway down, as the bare bar; one pixel of another
    // colour is enough to count as drawn.
    const QRgb ground = caption.pixel(caption.width() - 1, caption.height() / 2);
    bool drawn = false;
    for (int y = 0; y < caption.height() && !drawn; ++y)
        for (int x = 0; x < caption.width() && !drawn; ++x)
            drawn = caption.pixel(x, y) != ground;
    EXPECT_TRUE(drawn);
}

// Smooth scaling would blend neighbouring pixels into new colours, and the exact match in
// FindGlyph() would then fail.
TEST_P(CommandTest, GlyphStaysSharpAtTwiceTheScale)
{
    const Command& c = GetParam();
    EXPECT_TRUE(FindGlyph(ItemShot(Item(c.index), 2), QImage(QString::fromLatin1(c.glyph)), 2))
        << "glyph not found as 2 x 2 blocks of its own colours";
}

INSTANTIATE_TEST_SUITE_P(Layout, CommandTest, ::testing::Values(kStart, kExit),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarTest, DisabledStartGreysOnlyItsCaption)
{
    const QImage glyph(QString::fromLatin1(kStart.glyph));
    const QImage enabled = ItemShot(form.Menu1, 1);
    form.Menu1->setEnabled(false);
    const QImage disabled = ItemShot(form.Menu1, 1);
    const std::optional<QPoint> at = FindGlyph(disabled, glyph, 1);
    // FindGlyph() accepts exact colours only, so finding the glyph at all means it wasn't greyed.
    ASSERT_TRUE(at) << "the disabled glyph isn't in full colour";
    // Both glyphs must be in the same place, or the one caption rectangle below wouldn't fit both
    // shots.
    EXPECT_EQ(FindGlyph(enabled, glyph, 1), at);
    const QRect caption(at->x() + glyph.width(), 0, enabled.width() - at->x() - glyph.width(), enabled.height());
    EXPECT_NE(enabled.copy(caption), disabled.copy(caption)) << "the caption isn't greyed";
}

TEST_F(MenuBarTest, StartAnswersClickAndAltSOnlyWhileEnabled)
{
    ASSERT_TRUE(Activate());
    // Counts how often the action fires, while Playing tells whether the form acted on it.
    QSignalSpy started(form.Menu1, &QAction::triggered);
    ClickItem(form.Menu1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(form.Playing);
    EXPECT_FALSE(form.Menu1->isEnabled());

    ClickItem(form.Menu1);
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(started.count(), 1) << "a disabled Start answered";

    // Puts the form back between games by hand, so that Alt+S gets a game to start.
    form.Menu1->setEnabled(true);
    form.Playing = false;
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(started.count(), 2);
    EXPECT_TRUE(form.Playing);
}

TEST_F(MenuBarTest, AltEChoosesExit)
{
    ASSERT_TRUE(Activate());
    // Only the command is wanted here, not the end of the test run.
    QObject::disconnect(form.Menu2, nullptr, &form, nullptr);
    // The spy is a receiver of its own, so cutting the form's connections doesn't silence it.
    QSignalSpy exited(form.Menu2, &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(exited.count(), 1);
}

} // namespace
