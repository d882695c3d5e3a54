// Start-up: what FormCreate does and in which order, the error box when back.bmp won't load, a good background, and what waits for the first frame.
// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "BmpBuilder.h"
#include "StartUpFixture.h"

namespace {

// A failed assertion leaves only this function, so a caller that must not go on has to ask
// HasFatalFailure(). The file is closed as it goes out of scope, so the bytes are written out on
// return.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST_F(StartUpTest, FormCreateHooksTheLoopSeedsClearsPlayingThenLoads)
{
    TForm1 form;
    // Set to true by hand, so that the false found at the end can only come from FormCreate.
    form.Playing = true;
    bool hookedAtSeed = false;
    bool playingAtSeed = false;
    // Takes its snapshot in the middle of FormCreate. Afterwards all the steps are done and their
    // order could no longer be told.
    world.whenSeeded = [&] {
        hookedAtSeed = static_cast<bool>(Application->OnIdle);
        playingAtSeed = form.Playing;
    };

    // No back.bmp here: the load throws, and it comes last, so the rest has happened.
    EXPECT_THROW(form.FormCreate(&form), EPlatformError);
    EXPECT_EQ(world.seeds, 1);
    EXPECT_TRUE(hookedAtSeed) << "the idle handler is installed before Randomize";
    EXPECT_TRUE(playingAtSeed) << "Playing is cleared after Randomize";
    EXPECT_FALSE(form.Playing);
    // A reading unlike any default: if it turns up in LastTickTime, the installed handler ran and
    // works on this very form.
    world.clock = 4321;
    Application->Idle();
    EXPECT_EQ(form.LastTickTime, 4321u) << "the idle handler is this form's ApplicationIdle";
}

// make is a plain function pointer, so the lambdas in the table can't capture anything and get the
// path as their argument.
struct FailureCase {
    const char* name;
    void (*make)(const QString& backBmp);
    const char* reason;
};

// GoogleTest finds this by its argument type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartUpFailureTest : public StartUpTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartUpFailureTest, OneErrorBoxBeforeTheWindowThenAnEmptyFieldAndAGame)
{
    GetParam().make(BackBmp());
    // An assertion or a skip inside make returns from make alone, so the test has to ask for both
    // before it goes on.
    if (HasFatalFailure() || IsSkipped())
        return;
    CreateForm();
    ExpectOneErrorBox(GetParam().reason);
    // Comparing the whole list checks the number too: one box, and the window not yet visible
    // under it.
    EXPECT_EQ(shownUnderBox, std::vector<bool>{false}) << "the box comes before the window is first shown";
    EXPECT_EQ(Application->MainForm, Form1);

    Run([this] {
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_TRUE(Form1->Image1->Picture()->Empty());
        ExpectPlayable();
    });
    // Counted again after the run, so that a second box brought up by showing the window or by
    // playing is caught.
    EXPECT_EQ(world.dialogs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    BackBmp, StartUpFailureTest,
    ::testing::Values(
        FailureCase{"Missing", [](const QString&) {}, "there is no such file"},
        FailureCase{"NotAPicture", [](const QString& path) { Write(path, "These are not the pixels.\n"); },
                    "it is not a Windows bitmap"},
        FailureCase{"Folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, "it is a folder"},
        FailureCase{"NamedPipe", [](const QString& path) { ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0644), 0); },
                    "it is a named pipe"},
        FailureCase{"CorpusShortFile",
                    [](const QString& path) {
                        // The skip ends this lambda only; the test body sees it through
                        // IsSkipped() and stops there.
                        if (CorpusDir().isEmpty())
                            GTEST_SKIP() << NoCorpus();
                        ASSERT_TRUE(QFile::copy(CorpusDir() + QStringLiteral("/b/shortfile.bmp"), path));
                    },
                    "the file is cut short"}),
    [](const auto& info) { return info.param.name; });

TEST_F(StartUpTest, TheRealErrorBoxHasTheTitleTheMessageAnErrorIconAndOneOk)
{
    world.realDialogs = true;
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        qsizetype buttonCount;
        bool windowShown;
    };
    std::vector<Seen> seen;
    // A real modal box holds CreateForm() up in an event loop of its own. This timer fires inside
    // that loop and presses the button; without it the test would hang.
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // All is copied before the click, since the box may be gone after it. Form1 is tested
        // before use because CreateForm() is still running.
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->buttons().size(),
                        Form1 && Form1->isVisible()});
        box->button(QMessageBox::Ok)->click();
    });
    watcher.start();
    CreateForm(); // no back.bmp here
    watcher.stop();

    // Each timer call that finds a box adds an entry, so one entry means one box that went away at
    // its first click.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, ExecutableName());
    EXPECT_EQ(seen[0].text, world.dialogs.at(0).text);
    EXPECT_TRUE(seen[0].text.contains(BackBmp()));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
    // standardButtons() tells only of the standard ones; the count also covers any button added by
    // hand.
    EXPECT_EQ(seen[0].buttonCount, 1);
    EXPECT_FALSE(seen[0].windowShown);
}

TEST_F(StartUpTest, AGoodBackgroundFillsTheWholeField)
{
    // Four quarters, each its own colour.
    const QColor quarters[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::white}};
    // One pixel for each quarter, so the picture has to be stretched to fill the field.
    Write(BackBmp(), BuildBmp(Rgb24(2, 2, [&](int x, int y) { return quarters[y][x]; })));
    CreateForm();
    EXPECT_TRUE(world.dialogs.empty());
    QImage shown;
    Run([&] {
        shown = Form1->Image1->grab().toImage();
        ExpectPlayable();
    });

    // With 289 pixels a side, last is 288 and quarter is 72: the corners are read at 0 and 288,
    // the middles at 72 and 216.
    ASSERT_EQ(shown.size(), QSize(289, 289));
    const int last = shown.width() - 1;
    const int quarter = shown.width() / 4;
    for (int y : {0, 1})
        for (int x : {0, 1}) {
            const QColor want = quarters[y][x];
            // The quarter's outer corner and its middle.
            EXPECT_EQ(shown.pixelColor(x * last, y * last), want) << "corner " << x << "," << y;
            EXPECT_EQ(shown.pixelColor(quarter + x * 2 * quarter, quarter + y * 2 * quarter), want)
                << "middle " << x << "," << y;
        }
}

// Notes whether a widget has been painted yet.
class TPaintSpy : public QObject {
public:
    // The spy only sees events sent after this, so it has to be made before the window is first
    // shown.
    explicit TPaintSpy(QWidget& widget) { widget.installEventFilter(this); }
    bool painted = false;

protected:
    // A filter runs before the widget handles the event. Once set, painted stays set, and
    // returning false lets the event go on to the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(StartUpTest, TheSoundConnectionAndTheIconComeOnceTheWindowIsDrawn)
{
    Write(BackBmp(), BuildBmp(Rgb24(1, 1, [](int, int) { return QColor(Qt::red); })));
    CreateForm();
    ASSERT_TRUE(world.dialogs.empty());
    TPaintSpy spy(*Form1);
    bool paintedFirst = false;
    // The value is copied at the moment of the call; read later, spy.painted would be true
    // whatever the order had been.
    world.whenBeepPrepared = [&] { paintedFirst = spy.painted; };
    EXPECT_EQ(world.beepPreparations, 0) << "nothing before the window is shown";
    Run([&] {
        // Keeps handling events until the count rises, for 5 seconds at most, so the paint and the
        // work after it get their turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return world.beepPreparations > 0; }, 5000));
    });
    EXPECT_EQ(world.beepPreparations, 1);
    EXPECT_TRUE(paintedFirst) << "the sound connection waits for the first frame";
    const QList<QSize> sizes = Form1->windowIcon().availableSizes();
    for (int side : {32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

} // namespace
