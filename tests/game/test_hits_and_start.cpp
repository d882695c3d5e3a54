// Hitting targets and starting a game.
// SPDX-License-Identifier: MIT
#include "GameFixture.h"

namespace {

// Plays the game through its form: a test starts it, brings chosen targets up, hits them with the
// mouse, click() or a key, then reads the score, the spawn range and which targets are still up.
// Targets are indexed from 0 while the buttons' names count from 1, so index 13 is Bu14. Some
// tests write the form's fields directly, to reach a late or leftover state without playing up to
// it. A hit changes the score at once, but the label shows it after the next tick.
struct HitCase {
    const char* name;
    friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
    int target;
    int points;
};

class HitTest : public GameTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, ScoresByKindAndSpeedsUpSpawns)
{
    const HitCase& c = GetParam();
    Start();
    TickSpawning(c.target);
    // Read after the spawning tick, so that nothing the tick did can pass for an effect of the
    // click.
    const int beeps = world.beeps;
    const QString label = form.Label1->text();
    ASSERT_TRUE(form.Targets[c.target]->Visible());

    ClickMiddleOf(c.target);

    EXPECT_FALSE(form.Targets[c.target]->Visible());
    EXPECT_EQ(form.Score, c.points);
    // The points come off the spawn range as well: a three-point target lowers it by 3.
    EXPECT_EQ(form.SpawnRange, kSpawnRangeAtStart - c.points);
    EXPECT_EQ(world.beeps, beeps) << "a hit is silent";
    EXPECT_EQ(form.Label1->text(), label) << "the label waits for the next tick";
    EXPECT_EQ(form.ShownTicks[c.target], 0) << "a hit leaves the count alone";

    Tick();
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Score = %1").arg(c.points));
}

// Takes the first and last index of each kind: 0 to 8 are large, 9 to 12 medium and 13 to 16
// small.
INSTANTIATE_TEST_SUITE_P(Kinds, HitTest,
                         ::testing::Values(HitCase{"Large_Bu01", 0, 1}, HitCase{"Large_Bu09", 8, 1},
                                           HitCase{"Medium_Bu10", 9, 2}, HitCase{"Medium_Bu13", 12, 2},
                                           HitCase{"Small_Bu14", 13, 3}, HitCase{"Small_Bu17", 16, 3}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameTest, EveryButtonIsWiredToItsOwnTarget)
{
    for (int i = 0; i < kTargetCount; ++i) {
        Start();
        TickSpawning(i);
        form.Targets[i]->click();
        EXPECT_EQ(form.Score, kTargets[i].Points) << "Bu" << i + 1;
        EXPECT_FALSE(form.Targets[i]->Visible()) << "Bu" << i + 1;
        // Ends the game by hand, so that the next pass starts a fresh one and its score comes from
        // a single hit.
        form.Playing = false;
        form.Menu1->setEnabled(true);
    }
}

TEST_F(GameTest, SeveralHitsBetweenTicksAllCount)
{
    Start();
    form.SpawnRange = 10;
    for (int k : {0, 9, 13}) // Bu14 lies inside Bu04, which stays down
        form.Targets[k]->setVisible(true);
    // Bu10's middle, (96, 96), is still inside Bu01, which lies over it. Index 0 therefore goes
    // before 9: its hit takes Bu01 down and uncovers Bu10.
    for (int k : {0, 9, 13})
        ClickMiddleOf(k);
    EXPECT_EQ(form.Score, 1 + 2 + 3);
    EXPECT_EQ(form.SpawnRange, 4) << "nothing clamps it before the next tick";
    EXPECT_EQ(UpCount(), 0);
}

TEST_F(GameTest, ClicksWithoutAGameChangeNothing)
{
    auto clickEveryKind = [this] {
        for (int k : {0, 9})
            ClickMiddleOf(k);
        form.Targets[13]->click(); // covered by Bu04, so only the keyboard reaches it
    };
    ASSERT_EQ(UpCount(), kTargetCount) << "all targets are up at launch";
    clickEveryKind();
    EXPECT_EQ(form.Score, 0);
    EXPECT_EQ(form.SpawnRange, 0);
    EXPECT_EQ(UpCount(), kTargetCount);

    // After a game: the targets left up stay up and frozen.
    Start();
    // One tick short of the end, so the single Tick() below finishes the game.
    form.GameTicks = kGameTicks - 1;
    form.Score = 7;
    for (int k : {0, 9, 13})
        form.Targets[k]->setVisible(true);
    Tick();
    ASSERT_FALSE(form.Playing);
    const int range = form.SpawnRange;
    clickEveryKind();
    EXPECT_EQ(form.Score, 7);
    EXPECT_EQ(form.SpawnRange, range);
    for (int k : {0, 9, 13})
        EXPECT_TRUE(form.Targets[k]->Visible());
}

TEST_F(GameTest, StartResetsTheGameAndLeavesTheRest)
{
    // A state as a finished game may leave it.
    form.Score = 42;
    form.GameTicks = kGameTicks;
    form.SpawnRange = 3;
    form.LastTickTime = 12345;
    form.ShownTicks.fill(0);
    form.ShownTicks[4] = 90;
    form.ShownTicks[15] = 7;
    form.ProgressBar1->setValue(kGameTicks);
    form.Label1->SetCaption(QStringLiteral("Score = 42"));
    // A copy, because the comparison below needs the counts as they were before Start().
    const auto shown = form.ShownTicks;

    Start();

    EXPECT_FALSE(form.Menu1->isEnabled());
    EXPECT_TRUE(form.Menu2->isEnabled());
    EXPECT_EQ(UpCount(), 0);
    EXPECT_EQ(form.Score, 0);
    EXPECT_EQ(form.GameTicks, 0);
    EXPECT_EQ(form.SpawnRange, kSpawnRangeAtStart);
    EXPECT_TRUE(form.Playing);

    // From here on the finished game's values must survive: Start() leaves the bar, the label, the
    // counts and the tick time alone.
    EXPECT_EQ(form.ProgressBar1->value(), kGameTicks);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Score = 42"));
    EXPECT_EQ(form.ShownTicks, shown);
    EXPECT_EQ(form.LastTickTime, 12345u);
}

TEST_F(GameTest, StartIsGreyedWhileAGameRuns)
{
    Start();
    Ticks(3);
    // Start sets the score to 0, so a 5 that survives shows that nothing was triggered.
    form.Score = 5;
    form.Menu1->trigger(); // a disabled action ignores trigger(), as the menu bar does clicks
    EXPECT_EQ(form.Score, 5);
    EXPECT_EQ(form.GameTicks, 3);
}

TEST_F(GameTest, TheKeyboardPressesOnlyATargetThatIsUp)
{
    // Keys go in through the window, as a keyboard's do, to its focus widget.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Bu05->setFocus();
    Start(); // every target goes down, the focused one too, and none is left to take the focus
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(form.Score, 0) << "Space pressed a hidden target";

    TickSpawning(4);
    // Hiding the button took its focus away, so it is given back before the key is sent.
    form.Bu05->setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(form.Score, 1) << "Space on the focused target hits it";
    EXPECT_FALSE(form.Bu05->Visible());
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(form.Score, 1) << "and once it is down, Space can't hit it again";
}

} // namespace
