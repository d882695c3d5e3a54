// The game tick: pacing by the clock, the clamp, counting, time-outs and the spawn roll.
// SPDX-License-Identifier: MIT
#include <limits>

#include "GameFixture.h"

namespace {

// The clock's last reading before it starts again at 0: one millisecond later it reads 0, not
// more.
constexpr std::uint32_t kClockMax = std::numeric_limits<std::uint32_t>::max();

// One pair of clock readings, the last tick's and the present one, and whether a tick is due
// between them.
struct SpacingCase {
    const char* name;
    friend void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }
    std::uint32_t last;
    std::uint32_t now;
    bool ticks;
};

class SpacingTest : public GameTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(SpacingTest, TicksOnlyMoreThan15msAfterTheLast)
{
    const SpacingCase& c = GetParam();
    Start();
    // Set after Start(), which makes the first tick due at once. Overwriting the time brings the
    // ordinary spacing back.
    form.LastTickTime = c.last;
    world.clock = c.now;
    Idle();
    EXPECT_EQ(form.GameTicks, c.ticks ? 1 : 0);
    // During a game the time moves only with a tick, so short waits add up: from 1000, a call at
    // 1010 leaves it alone and one at 1020 is 20 ms on and ticks.
    EXPECT_EQ(form.LastTickTime, c.ticks ? c.now : c.last);
}

// The unsigned difference now - last stays right across the wrap: from kClockMax - 4 to 10 is 15.
// Comparing now with last + 15 would fail at the last two cases: 0 is not above kClockMax, and
// kClockMax - 4 is above the wrapped sum 5.
INSTANTIATE_TEST_SUITE_P(
    Clock, SpacingTest,
    ::testing::Values(SpacingCase{"Same", 1000, 1000, false}, SpacingCase{"After15ms", 1000, 1015, false},
                      SpacingCase{"After16ms", 1000, 1016, true}, SpacingCase{"LongAfter", 1000, 900000, true},
                      SpacingCase{"WrapAfter15ms", kClockMax - 4, 10, false},
                      SpacingCase{"WrapAfter16ms", kClockMax - 4, 11, true},
                      SpacingCase{"JustBeforeWrap", kClockMax - 20, kClockMax - 4, true},
                      // A last tick 16 ms short of the wrap: the sum last + 15 doesn't wrap, the clock does.
                      SpacingCase{"LastTick16msBeforeWrapClockAt0", kClockMax - 15, 0, true},
                      // A last tick less than 15 ms short of the wrap: there the sum wraps, the clock not yet.
                      SpacingCase{"LastTick10msBeforeWrapCall5msLater", kClockMax - 9, kClockMax - 4, false}),
    [](const auto& info) { return info.param.name; });

// However long the game's window waited at the menu, its clock reading from
// then says nothing about the first tick.
struct MenuStayCase {
    const char* name;
    friend void PrintTo(const MenuStayCase& c, std::ostream* os) { *os << c.name; }
    // 64 bits wide, because some stays are longer than the 32-bit clock can tell.
    std::uint64_t stayMs;
};

class MenuStayTest : public GameTest, public ::testing::WithParamInterface<MenuStayCase> {};

TEST_P(MenuStayTest, TheFirstTickComesAtTheFirstCallAfterStart)
{
    world.clock = 123456;
    Idle(); // the last call at the menu, which lets the thread sleep until an event
    // The cast keeps what the clock itself would show: a whole turn adds 0 and a turn and 15 ms
    // adds 15, so these stays look like very short ones.
    world.clock += static_cast<std::uint32_t>(GetParam().stayMs);
    Start();
    Idle();
    EXPECT_EQ(form.GameTicks, 1);
    EXPECT_EQ(form.LastTickTime, world.clock);
    // Exactly the gap is still too early; the one millisecond more below brings the tick.
    IdleAfter(kTickGapMs);
    EXPECT_EQ(form.GameTicks, 1) << "the second tick keeps to the spacing";
    IdleAfter(1);
    EXPECT_EQ(form.GameTicks, 2);
}

// Widened before the shift, since shifting a 32-bit value by 32 is undefined.
constexpr std::uint64_t kClockTurnMs = std::uint64_t{1} << 32; // 49.7 days

// The stays sit around whole turns, where a plain difference of readings would say 0, 1 or 15 ms
// and hold the first tick back.
INSTANTIATE_TEST_SUITE_P(
    Clock, MenuStayTest,
    ::testing::Values(MenuStayCase{"NoTimeAtAll", 0}, MenuStayCase{"15ms", 15}, MenuStayCase{"AnHour", 3600000},
                      MenuStayCase{"ATurnOfTheClockLess5ms", kClockTurnMs - 5},
                      MenuStayCase{"ATurnOfTheClock", kClockTurnMs},
                      MenuStayCase{"ATurnOfTheClockAnd15ms", kClockTurnMs + 15},
                      MenuStayCase{"ThreeTurnsAnd1ms", 3 * kClockTurnMs + 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameTest, TicksKeepComingAcrossAClockWrap)
{
    // The wrap is 101 ms away. Twenty ticks have nineteen gaps of at least 16 ms, 304 ms in all,
    // so they cross it.
    world.clock = kClockMax - 100;
    Idle();
    Start();
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_LT(world.clock, 1000u) << "the clock has wrapped";
    EXPECT_EQ(form.GameTicks, 20);
}

TEST_F(GameTest, AtMostOneTickPerCall)
{
    Start();
    // Ten seconds would hold hundreds of ticks, yet one call gives one tick, and the calls after
    // it count their 15 ms from that late tick.
    IdleAfter(10 * 1000);
    EXPECT_EQ(form.GameTicks, 1);
    Idle();
    IdleAfter(15);
    EXPECT_EQ(form.GameTicks, 1) << "a late tick is not made up for";
    IdleAfter(1);
    EXPECT_EQ(form.GameTicks, 2);
}

TEST_F(GameTest, ClockIsFollowedAlsoWithoutAGame)
{
    world.clock = 5000;
    Idle();
    // Without a game the time follows each call, while in a game it waits for a tick.
    EXPECT_EQ(form.LastTickTime, 5000u);
    EXPECT_EQ(form.GameTicks, 0);
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_TRUE(world.ranges.empty()) << "no roll without a game";
}

// rolled is the range the tick's roll should be made with, after the clamp and the time-outs have
// changed rangeBefore.
struct ClampCase {
    const char* name;
    friend void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }
    int rangeBefore;
    int timedOut; // targets standing at their time-out when the tick comes
    int rolled;
};

class ClampTest : public GameTest, public ::testing::WithParamInterface<ClampCase> {};

// The range is first held to 10 to 60, then each target at its time-out adds 1: 75 with three
// gives 60 + 3 = 63, and 4 with two gives 10 + 2 = 12. The other order would give 60 and 10.
TEST_P(ClampTest, ClampsBeforeTheTimeOuts)
{
    const ClampCase& c = GetParam();
    Start();
    // Puts the targets at their time-out directly, without playing the ticks that lead there. They
    // needn't be visible to count.
    for (int i = 0; i < c.timedOut; ++i)
        form.ShownTicks[i] = kTargets[i].TimeOut;
    form.SpawnRange = c.rangeBefore;
    Tick();
    // Must stop the test here, as front() of an empty list is undefined. The first entry is the
    // roll; a pick of a target could only follow it.
    ASSERT_FALSE(world.ranges.empty());
    EXPECT_EQ(world.ranges.front(), c.rolled);
}

INSTANTIATE_TEST_SUITE_P(Range, ClampTest,
                         ::testing::Values(ClampCase{"BelowTen", 7, 0, 10}, ClampCase{"Negative", -20, 0, 10},
                                           ClampCase{"InRange", 33, 0, 33}, ClampCase{"AboveSixty", 75, 0, 60},
                                           ClampCase{"TimeOutsAboveSixty", 75, 3, 63},
                                           ClampCase{"TimeOutsFromBelowTen", 4, 2, 12},
                                           ClampCase{"AllTimedOut", 60, kTargetCount, 77}),
                         [](const auto& info) { return info.param.name; });

// The time-out is written out, not read from kTargets, so a changed entry there fails the test.
struct KindCase {
    const char* name;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
    int target;
    int timeOut;
};

class TimeOutTest : public GameTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TimeOutTest, GoesDownOnItsTimeOutTickAndSlowsSpawnsUntilItPopsUpAgain)
{
    const KindCase& c = GetParam();
    Start();
    TickSpawning(c.target); // tick t
    // The tick that pops the target up leaves its count at 0. With a time-out of 90 it stays up
    // from t+1 to t+89 and goes down on t+90.
    for (int n = 1; n < c.timeOut; ++n) {
        Tick();
        ASSERT_TRUE(form.Targets[c.target]->Visible()) << "down too early, on t+" << n;
        ASSERT_EQ(form.ShownTicks[c.target], n);
    }
    // Set just before the tick, so that 31 afterwards shows exactly one addition, whatever the
    // ticks before did.
    form.SpawnRange = 30;
    Tick(); // t + time-out
    EXPECT_FALSE(form.Targets[c.target]->Visible());
    EXPECT_EQ(form.SpawnRange, 31);
    EXPECT_EQ(world.ranges.back(), 31) << "the roll on that tick already sees it";

    // Standing at its time-out, it adds 1 on every later tick...
    Ticks(3);
    EXPECT_EQ(form.SpawnRange, 34);
    // The count stops at the time-out; going on past it would end the additions if they look for
    // equality.
    EXPECT_EQ(form.ShownTicks[c.target], c.timeOut);

    // ...in the next game too, since Start leaves the counts alone...
    form.GameTicks = kGameTicks - 1;
    Tick();
    Start();
    Tick();
    EXPECT_EQ(form.SpawnRange, kSpawnRangeAtStart + 1);
    EXPECT_EQ(world.ranges.back(), kSpawnRangeAtStart + 1);

    // ...until it pops up again.
    TickSpawning(c.target);
    EXPECT_TRUE(form.Targets[c.target]->Visible());
    EXPECT_EQ(form.ShownTicks[c.target], 0);
    // A fresh number inside the clamp's limits: that it stays at 20 shows that the target no
    // longer adds anything.
    form.SpawnRange = 20;
    Tick();
    EXPECT_EQ(form.SpawnRange, 20);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimeOutTest,
                         ::testing::Values(KindCase{"Large", 4, 90}, KindCase{"Medium", 11, 60},
                                           KindCase{"Small", 15, 30}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameTest, AHitTargetKeepsItsLowerCountAndAddsNothing)
{
    Start();
    TickSpawning(2);
    Ticks(5);
    ClickMiddleOf(2);
    form.SpawnRange = 25;
    // Longer than the longest time-out of the three kinds, 90 ticks, so a count that still ran
    // would have reached its end and raised the range.
    Ticks(100);
    EXPECT_EQ(form.ShownTicks[2], 5);
    EXPECT_EQ(form.SpawnRange, 25);
}

TEST_F(GameTest, ARollOnATargetAlreadyUpRestartsItsCountAndBeeps)
{
    Start();
    TickSpawning(7);
    Ticks(40);
    ASSERT_EQ(form.ShownTicks[7], 40);
    const int beeps = world.beeps;

    TickSpawning(7);

    EXPECT_TRUE(form.Targets[7]->Visible());
    EXPECT_EQ(form.ShownTicks[7], 0);
    EXPECT_EQ(world.beeps, beeps + 1);
    // Without the restart the target would go down after 50 more ticks, since 40 + 50 = 90.
    Ticks(89);
    EXPECT_TRUE(form.Targets[7]->Visible()) << "its time-out starts over";
    Tick();
    EXPECT_FALSE(form.Targets[7]->Visible());
}

TEST_F(GameTest, AtMostOnePopUpPerTickAndOnlyOnAZeroRoll)
{
    Start();
    world.draws = {1}; // a roll of 1: nothing
    Tick();
    EXPECT_EQ(UpCount(), 0);
    // The whole list is compared: after a roll other than 0 no second number is drawn.
    EXPECT_EQ(world.ranges, (std::vector<int>{kSpawnRangeAtStart}));
    // The first number is the roll, the second the pick; 16 is the index of the last target.
    world.draws = {0, 16};
    Tick();
    EXPECT_EQ(UpCount(), 1);
    EXPECT_EQ(world.ranges.back(), kTargetCount) << "the pick is one of the 17";
    EXPECT_EQ(world.beeps, 1);
}

TEST_F(GameTest, TheBarStartsOverInTheNextGame)
{
    Start();
    for (int i = 1; i <= kGameTicks; ++i) {
        Tick();
        ASSERT_EQ(form.ProgressBar1->value(), i);
    }
    // The bar stays full after the game has ended; the value 1 further down shows that the next
    // game empties it.
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    Start();
    Tick();
    EXPECT_EQ(form.ProgressBar1->value(), 1);
    Ticks(kGameTicks - 1);
    EXPECT_EQ(form.ProgressBar1->value(), kGameTicks) << "every game fills the bar";
}

TEST_F(GameTest, TheBarIsTheGameLength)
{
    EXPECT_EQ(form.ProgressBar1->minimum(), 0);
    EXPECT_EQ(form.ProgressBar1->maximum(), kGameTicks);
    // With a step of 1 for each tick, the bar is full exactly at the last tick.
    EXPECT_EQ(form.ProgressBar1->Step(), 1);
}

} // namespace
