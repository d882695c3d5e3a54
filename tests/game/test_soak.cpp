// Long play: hundreds of whole games with random clicks and keys, the rules checked on every tick.
// SPDX-License-Identifier: MIT
#include <malloc.h>

#include <array>
#include <random>

#include "GameFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count; g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kGames = 200;
constexpr int kBaselineGame = 10;                 // memory is compared from the end of this game on
constexpr std::size_t kGrowthBound = 256 * 1024;  // bytes the heap may grow by over the rest
constexpr int kInputOneIn = 4;                    // on average one click or key every this many ticks
constexpr int kInputsAfterAGame = 20;             // clicks and keys while no game runs
constexpr int kMostPointsPerTick = 3;

std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

struct TKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// What a player might press: moving the focus, pressing the focused
// button, and the menu's accelerators (Exit left out: it would end the run).
const std::array<TKey, 9> kKeys{{{Qt::Key_Tab, Qt::NoModifier},
                                 {Qt::Key_Backtab, Qt::ShiftModifier},
                                 {Qt::Key_Space, Qt::NoModifier},
                                 {Qt::Key_Return, Qt::NoModifier},
                                 {Qt::Key_Enter, Qt::KeypadModifier},
                                 {Qt::Key_S, Qt::AltModifier},
                                 {Qt::Key_Escape, Qt::NoModifier},
                                 {Qt::Key_Right, Qt::NoModifier},
                                 {Qt::Key_X, Qt::NoModifier}}};

class SoakTest : public GameTest {
protected:
    SoakTest()
    {
        world.otherDraws = [this](int n) {
            const int d = std::uniform_int_distribution<int>(0, n - 1)(dice);
            drawn.push_back({n, d});
            return d;
        };
        // so that the menu's accelerators work
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    std::array<bool, kTargetCount> UpNow() const
    {
        std::array<bool, kTargetCount> up{};
        for (int i = 0; i < kTargetCount; ++i)
            up[i] = form.Targets[i]->Visible();
        return up;
    }

    // A click where a player might aim, on a target or anywhere on the window;
    // whatever is uppermost there gets it.
    void RandomClick()
    {
        const QRect field = form.ClientArea->rect();
        QPoint where(Pick(field.width()), Pick(field.height()));
        const int aim = Pick(kTargetCount);
        if (Pick(2) == 0 && form.Targets[aim]->Visible()) {
            const QRect square = form.Targets[aim]->geometry();
            where = square.topLeft() + QPoint(Pick(square.width()), Pick(square.height()));
        }
        if (QWidget* hit = form.ClientArea->childAt(where))
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(form.ClientArea, where));
    }

    void RandomKey()
    {
        // Through the window, as the keyboard's keys come: the window hands
        // them to its focus widget or turns them into shortcuts.
        const TKey& k = kKeys[Pick(int(kKeys.size()))];
        QTest::keyClick(form.windowHandle(), k.key, k.modifiers);
    }

    // One input; targets it took down are hits, and they score. Between
    // games it may be Alt+S, which starts the next one.
    void RandomInput()
    {
        const auto before = UpNow();
        const int ticks = form.GameTicks;
        const bool playing = form.Playing;
        if (Pick(10) < 7)
            RandomClick();
        else
            RandomKey();
        if (!playing && form.Playing) {
            // The game's first tick is due at once: the pump's pass after the
            // key may already have run it, and popped up one target.
            ASSERT_LE(form.GameTicks, 1) << "Alt+S started a game";
            ASSERT_LE(UpCount(), form.GameTicks) << "Alt+S took the targets down";
            ++startsByKey;
            return;
        }
        const auto after = UpNow();
        for (int i = 0; i < kTargetCount; ++i) {
            ASSERT_FALSE(after[i] && !before[i]) << "target " << i << " came up without a tick";
            if (before[i] && !after[i]) {
                ASSERT_TRUE(form.Playing) << "a hit while no game runs";
                expectedScore += kTargets[i].Points;
                hitDown[i] = true;
            }
        }
        ASSERT_EQ(form.GameTicks, ticks) << "an input started a game or ticked";
        ASSERT_EQ(form.Score, expectedScore);
    }

    // One tick and every rule it must keep.
    void CheckedTick()
    {
        const auto before = UpNow();
        const auto shownBefore = form.ShownTicks;
        const int ticks = form.GameTicks;
        drawn.clear();
        Tick();
        const auto after = UpNow();

        ASSERT_EQ(form.GameTicks, ticks + 1);
        ASSERT_LE(form.GameTicks, kGameTicks);
        int popped = -1;
        for (std::size_t d = 0; d < drawn.size(); ++d) {
            ASSERT_GE(drawn[d].n, kSpawnRangeMin) << "tick " << form.GameTicks;
            if (d > 0 && drawn[d - 1].value == 0 && drawn[d].n == kTargetCount)
                popped = drawn[d].value;
        }
        for (int i = 0; i < kTargetCount; ++i) {
            if (after[i] && !before[i])
                ASSERT_EQ(i, popped) << "target " << i << " came up without being drawn";
            if (before[i] && !after[i])
                ASSERT_EQ(shownBefore[i] + 1, kTargets[i].TimeOut) << "target " << i << " went down early";
            if (i == popped)
                hitDown[i] = false;
            ASSERT_FALSE(hitDown[i] && after[i]) << "hit target " << i << " came back up unpopped";
        }
        ASSERT_EQ(form.Score, expectedScore);
        ASSERT_LE(form.Score, kMostPointsPerTick * form.GameTicks);
        ASSERT_EQ(world.dialogs.size(), form.GameTicks == kGameTicks ? 2u : 0u) << "tick " << form.GameTicks;
        world.ranges.clear();
    }

    void PlayOneGame()
    {
        if (!form.Playing)
            Start();
        ASSERT_TRUE(form.Playing);
        expectedScore = 0;
        hitDown = {};
        while (form.Playing) {
            ASSERT_NO_FATAL_FAILURE(CheckedTick());
            if (form.Playing && Pick(kInputOneIn) == 0)
                ASSERT_NO_FATAL_FAILURE(RandomInput());
        }
        ASSERT_EQ(world.dialogs.size(), 2u);
        EXPECT_EQ(world.dialogs[1].text, QStringLiteral("Your Total Score is [%1]").arg(expectedScore));
        world.dialogs.clear();
        // Over: clicks and keys change nothing now, until one of them is Alt+S.
        for (int i = 0; i < kInputsAfterAGame && !form.Playing; ++i)
            ASSERT_NO_FATAL_FAILURE(RandomInput());
        QCoreApplication::processEvents(); // the window catches up on its repaints
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice); }

    struct TDraw {
        int n;
        int value;
    };
    std::mt19937 dice{20260};
    std::vector<TDraw> drawn; // this tick's draws
    int expectedScore = 0;
    std::array<bool, kTargetCount> hitDown{}; // hit and not popped up since
    int startsByKey = 0;
};

TEST_F(SoakTest, TwoHundredGamesKeepEveryRuleAndLeakNothing)
{
    std::size_t baseline = 0;
    long totalScore = 0;
    for (int game = 1; game <= kGames; ++game) {
        ASSERT_NO_FATAL_FAILURE(PlayOneGame()) << "game " << game;
        totalScore += form.Score;
        if (game == kBaselineGame)
            baseline = HeapInUse();
    }
    const std::size_t end = HeapInUse();
    RecordProperty("heap_growth_bytes", std::to_string(long(end) - long(baseline)));
    EXPECT_LE(end, baseline + kGrowthBound) << "the heap grew by " << (end - baseline) << " bytes";
    EXPECT_GT(totalScore, kGames) << "the random player should score now and then";
    EXPECT_GT(startsByKey, 0) << "Alt+S should have started some of the games";
}

} // namespace
