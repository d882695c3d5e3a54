// The end of a game: its last tick, the two dialogs, and whole games from Start to the end.
// SPDX-License-Identifier: MIT
#include <random>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "GameFixture.h"

namespace {

TEST_F(GameTest, TheLastTickEndsTheGameAndThenFinishesItself)
{
    Start();
    form.GameTicks = kGameTicks - 1;
    form.Score = 1234;
    form.SpawnRange = 3;
    world.SpawnNext(5); // the roll comes only after the dialogs

    struct Seen {
        bool playing;
        int gameTicks;
        std::uint32_t lastTick;
        bool startEnabled;
        QString label;
        int up;
    };
    std::vector<Seen> seen;
    world.whileDialogUp = [&] {
        for (int i = 0; i < 3; ++i) {
            world.clock += 20;
            Idle();
        }
        seen.push_back({form.Playing, form.GameTicks, form.LastTickTime, form.Menu1->isEnabled(),
                        form.Label1->text(), UpCount()});
    };
    Tick();

    ASSERT_EQ(world.dialogs.size(), 2u);
    EXPECT_EQ(world.dialogs[0].text, QStringLiteral("Game Set!"));
    EXPECT_EQ(world.dialogs[0].type, mtWarning);
    EXPECT_EQ(world.dialogs[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(world.dialogs[1].text, QStringLiteral("Your Total Score is [1234]"));
    EXPECT_EQ(world.dialogs[1].type, mtInformation);
    EXPECT_EQ(world.dialogs[1].caption, QStringLiteral("情報"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Score = 1234")) << "label and dialog agree";

    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.playing);
        EXPECT_EQ(s.gameTicks, kGameTicks) << "nested idle calls leave the game alone";
        EXPECT_FALSE(s.startEnabled) << "Start comes back only after both dialogs";
        EXPECT_EQ(s.up, 0) << "the rest of the tick waits for the dialogs";
    }
    EXPECT_GT(seen[1].lastTick, seen[0].lastTick) << "but they follow the clock";

    // Steps after the dialogs ran once: the clamp, then the roll that pops Bu06 up.
    EXPECT_TRUE(form.Menu1->isEnabled());
    EXPECT_EQ(form.GameTicks, kGameTicks);
    EXPECT_EQ(form.SpawnRange, kSpawnRangeMin);
    EXPECT_TRUE(form.Targets[5]->Visible());
    EXPECT_EQ(world.beeps, 2) << "one for the end, one for the pop-up";
    EXPECT_TRUE(world.draws.empty());

    // Frozen afterwards: more time passes, nothing moves.
    Ticks(200);
    EXPECT_TRUE(form.Targets[5]->Visible());
    EXPECT_EQ(form.ShownTicks[5], 0);
    EXPECT_EQ(world.dialogs.size(), 2u);
}

TEST_F(GameTest, AWholeGameIs3600TicksFromStartToBothDialogs)
{
    constexpr std::uint32_t kStartedAt = 0u - 20000; // the clock wraps 20 s into the game
    world.clock = kStartedAt;
    Idle();
    Start();
    std::uint32_t endedAt = 0;
    world.whileDialogUp = [&] { endedAt = world.clock; };
    int ticksSeen = 0;
    int lastGameTicks = 0;
    while (world.dialogs.empty() && world.clock - kStartedAt < 10u * 60 * 1000) {
        IdleAfter(1); // a call every millisecond, as the platform makes them
        if (form.GameTicks != lastGameTicks) {
            ASSERT_EQ(form.GameTicks, lastGameTicks + 1);
            lastGameTicks = form.GameTicks;
            ++ticksSeen;
        }
    }
    EXPECT_EQ(ticksSeen, kGameTicks);
    EXPECT_EQ(endedAt - kStartedAt, 1 + 16u * (kGameTicks - 1))
        << "the first tick at the first call after Start, then 16 ms a tick";
    EXPECT_LT(endedAt, kStartedAt) << "the clock was to wrap during the game";
    ASSERT_EQ(world.dialogs.size(), 2u);
    EXPECT_EQ(world.dialogs[1].text, QStringLiteral("Your Total Score is [0]"));
    EXPECT_FALSE(form.Playing);
    EXPECT_TRUE(form.Menu1->isEnabled());
    EXPECT_EQ(form.ProgressBar1->value(), kGameTicks);
}

TEST_F(GameTest, AWholeGameWithRandomPopUpsAndHits)
{
    // Real draws this time, from a fixed seed, and a player who hits every
    // third target that pops up.
    std::mt19937 dice(2026);
    int popUps = 0;
    int expectedScore = 0;
    Start();
    world.whileDialogUp = nullptr;
    for (int t = 0; t < kGameTicks; ++t) {
        const int k = std::uniform_int_distribution<int>(0, kTargetCount - 1)(dice);
        if (std::uniform_int_distribution<int>(0, 9)(dice) == 0)
            world.SpawnNext(k);
        const int beeps = world.beeps;
        Tick();
        if (world.beeps > beeps && form.Playing && form.Targets[k]->Visible() && ++popUps % 3 == 0) {
            form.Targets[k]->click();
            expectedScore += kTargets[k].Points;
        }
    }
    for (int n : world.ranges)
        ASSERT_GE(n, kSpawnRangeMin);
    EXPECT_GT(popUps, 100);
    EXPECT_EQ(form.Score, expectedScore);
    ASSERT_EQ(world.dialogs.size(), 2u);
    EXPECT_EQ(world.dialogs[1].text, QStringLiteral("Your Total Score is [%1]").arg(expectedScore));
}

TEST_F(GameTest, TheIdleHandlerRunsInsideTheRealModalDialogs)
{
    // The real boxes and the real idle pump; only the clock is ours.
    world.realDialogs = true;
    Start();
    form.GameTicks = kGameTicks - 1;

    struct Seen {
        std::uint32_t lastTick;
        int gameTicks;
    };
    std::vector<Seen> seen;
    int boxes = 0;
    QMessageBox* current = nullptr;
    QElapsedTimer sinceShown;
    QTimer watcher; // per box: note, move the clock on, wait for the idle calls to see it, note, close
    watcher.setInterval(2);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box != current) {
            current = box;
            sinceShown.start();
            seen.push_back({form.LastTickTime, form.GameTicks});
            world.clock += 100;
            return;
        }
        // Give up after a long while, so that a pump that stopped fails the test instead of hanging it.
        if (form.LastTickTime == seen.back().lastTick && sinceShown.elapsed() < 10000)
            return;
        seen.push_back({form.LastTickTime, form.GameTicks});
        ++boxes;
        current = nullptr; // the next box may well sit at the same address
        box->button(QMessageBox::Ok)->click();
    });
    watcher.start();
    Tick();
    watcher.stop();

    EXPECT_EQ(boxes, 2);
    ASSERT_EQ(seen.size(), 4u);
    for (int box = 0; box < 2; ++box) {
        EXPECT_GT(seen[2 * box + 1].lastTick, seen[2 * box].lastTick) << "box " << box;
        EXPECT_EQ(seen[2 * box + 1].gameTicks, kGameTicks) << "box " << box;
    }
    EXPECT_TRUE(form.Menu1->isEnabled());
}

} // namespace
