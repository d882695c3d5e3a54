// The platform's idle pump: it keeps calling, it sleeps in between, it honours Done and the handler's hint.
// SPDX-License-Identifier: MIT
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "FakeServices.h"
#include "GameFixture.h"
#include "Platform.h"

namespace {

// Long enough for any loaded machine; only a pump that has stopped calling takes it.
constexpr int kGiveUpMs = 10000;
// Events bring a hinted call forward, and Qt's own housekeeping timers (the
// pixmap cache's, say) send the odd one in any test run: as many calls may
// come before their hinted reading.
constexpr int kForeignEvents = 3;

// Ends `loop` after `ms`. The timer goes with the caller's scope: a single-shot
// timer left behind would bring a later test a call.
void QuitAfter(QTimer& timer, QEventLoop& loop, int ms)
{
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
}

// Runs the event loop for `ms` with `handler` as the idle handler; returns the calls.
int CallsWhileRunning(int ms, const std::function<void(bool&)>& handler)
{
    int calls = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++calls;
        handler(Done);
    };
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] {}); // a pump left waiting on an earlier test's hint needs an event
    QTimer end;
    QuitAfter(end, loop, ms);
    loop.exec();
    Application->OnIdle = nullptr;
    return calls;
}

// Runs the event loop with `handler` as the idle handler until it says it has
// seen enough, or until kGiveUpMs; false when it gave up. A zero timer starts
// it off, as a pump left waiting on an earlier test's hint needs an event; the
// handler sees the calls from then on.
bool RunUntilEnough(const std::function<bool(bool&)>& handler)
{
    QEventLoop loop;
    bool started = false;
    bool enough = false;
    Application->OnIdle = [&](TObject*, bool& Done) {
        Done = false;
        if (started && !enough && handler(Done)) {
            enough = true;
            loop.quit();
        }
    };
    QTimer::singleShot(0, &loop, [&] { started = true; });
    QTimer giveUp;
    QuitAfter(giveUp, loop, kGiveUpMs);
    loop.exec();
    Application->OnIdle = nullptr;
    return enough;
}

// The game's own clock, running on the real one but `msBeforeTheWrap` short of
// its wrap: the hints have to survive it.
std::function<std::uint32_t()> RealClockWrappingIn(std::uint32_t msBeforeTheWrap)
{
    const std::uint32_t offset = 0u - msBeforeTheWrap - SystemServices().Now();
    return [offset] { return SystemServices().Now() + offset; };
}

// The difference of two readings, across the wrap.
std::int32_t Ahead(std::uint32_t reading, std::uint32_t of) { return static_cast<std::int32_t>(reading - of); }

TEST(IdleLoop, KeepsCallingOnceAMillisecondWithoutSpinning)
{
    // A busy loop makes these calls within microseconds; a pump that sleeps
    // until the clock's next step needs at least a millisecond for each; one
    // that stopped calling never gets there. Load can only make it slower.
    constexpr int kCalls = 100;
    int calls = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(RunUntilEnough([&](bool& Done) {
        Done = false;
        return ++calls == kCalls;
    })) << "the calls stopped";
    EXPECT_GE(elapsed.elapsed(), kCalls - 2) << "the calls came faster than the clock steps";
}

// A handler that leaves Done false and hints `ahead` steps on, or doesn't hint.
struct HintCase {
    const char* name;
    std::optional<std::uint32_t> ahead;
    std::uint32_t leastGap; // between the readings two calls in a row see
};

class HintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintTest, EachCallSeesTheReadingItWaitedFor)
{
    // On the clock the handler reads: without a hint each call sees a new
    // reading (a repeat would be a wasted wake-up), with one it sees the
    // hinted reading or a later one, never an earlier. Load only makes the
    // gaps longer.
    constexpr int kCalls = 20;
    const HintCase& c = GetParam();
    TFakeServices world;
    std::vector<std::uint32_t> readings;
    ASSERT_TRUE(RunUntilEnough([&](bool& Done) {
        Done = false;
        if (readings.empty())
            world.follow = RealClockWrappingIn(c.leastGap * kCalls / 2);
        readings.push_back(timeGetTime());
        if (c.ahead)
            Application->IdleUntil(readings.back() + *c.ahead);
        return readings.size() == kCalls;
    })) << "the calls stopped";
    // The first call may have been due on an earlier test's timer.
    int early = 0;
    for (std::size_t i = 2; i < readings.size(); ++i)
        early += Ahead(readings[i], readings[i - 1]) < std::int32_t(c.leastGap);
    // Without a hint no event brings a call, and none may come early.
    EXPECT_LE(early, c.ahead ? kForeignEvents : 0) << "calls that came before the reading they waited for";
    EXPECT_LT(readings.back(), readings.front()) << "the clock was to wrap during the calls";
}

INSTANTIATE_TEST_SUITE_P(IdleLoop, HintTest,
                         ::testing::Values(HintCase{"NoHint", std::nullopt, 1}, HintCase{"NextStep", 1u, 1},
                                           HintCase{"ATickAhead", kTickGapMs + 1, kTickGapMs + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IdleLoop, EachCallComesAfterTheClocksNextStep)
{
    // The same on the real clock, which the pump arms its timer on: the
    // timer is armed from a reading taken after the handler's own, so the
    // next call can't come within the millisecond the handler saw.
    constexpr int kCalls = 50;
    std::vector<std::uint32_t> readings;
    ASSERT_TRUE(RunUntilEnough([&](bool& Done) {
        Done = false;
        readings.push_back(timeGetTime());
        return readings.size() == kCalls;
    })) << "the calls stopped";
    for (std::size_t i = 2; i < readings.size(); ++i)
        EXPECT_GE(Ahead(readings[i], readings[i - 1]), 1) << "call " << i;
}

TEST(IdleLoop, AnEventBringsAHintedCallForward)
{
    // The hint lies far beyond the give-up: only the event can bring a call.
    constexpr std::uint32_t kFarAheadMs = 10 * kGiveUpMs;
    TFakeServices world;
    world.clock = 0u - kFarAheadMs / 2; // the hint wraps
    QObject poker;
    bool sent = false;
    bool poked = false;
    EXPECT_TRUE(RunUntilEnough([&](bool& Done) {
        Done = false;
        Application->IdleUntil(timeGetTime() + kFarAheadMs);
        if (!sent)
            QTimer::singleShot(0, &poker, [&] { poked = true; });
        sent = true;
        return poked;
    })) << "the event did not bring the call forward";
}

// The two ways a handler says it has nothing to do until an event comes.
struct WaitCase {
    const char* name;
    void (*wait)(bool& Done);
};

class WaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitTest, SleepsUntilTheNextEvent)
{
    QTimer poke;
    int pokes = 0;
    QObject::connect(&poke, &QTimer::timeout, [&] { ++pokes; });
    int calls = CallsWhileRunning(100, [&](bool& Done) {
        GetParam().wait(Done);
        if (pokes == 0)
            poke.start(30);
    });
    // One call to begin with, then one after each poke and one after the quit.
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 2 * pokes + 4);
    EXPECT_LT(calls, 20) << "with nothing to do until an event, the handler must not be called in a loop";
}

TEST_P(WaitTest, SleepsInsideANestedLoopUntilTheNextEvent)
{
    // A modal box opened from the handler, whose calls have nothing left to
    // do: the pump keeps the loop around it going, but must not poll for it.
    constexpr int kBoxMs = 100;
    bool nested = false;
    int inside = 0;
    CallsWhileRunning(kBoxMs / 2, [&](bool& Done) {
        GetParam().wait(Done);
        if (nested) {
            ++inside;
            return;
        }
        nested = true;
        QEventLoop box;
        QTimer close;
        QuitAfter(close, box, kBoxMs);
        box.exec();
        nested = false;
        GetParam().wait(Done); // the outer call's own wish comes after the box
    });
    EXPECT_GE(inside, 1) << "no call came from inside the box";
    EXPECT_LT(inside, 20) << "with nothing to do until an event, the handler must not be called in a loop inside the box";
}

INSTANTIATE_TEST_SUITE_P(IdleLoop, WaitTest,
                         ::testing::Values(WaitCase{"DoneTrue", [](bool& Done) { Done = true; }},
                                           WaitCase{"UntilAnEvent",
                                                    [](bool& Done) {
                                                        Done = false;
                                                        Application->IdleUntilEvent();
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handler that opens a nested loop, as a modal box does, on its first call
// and counts the calls that come from inside; `hintMs` steps on, if set.
struct NestedCase {
    const char* name;
    std::optional<std::uint32_t> hintMs;
};

class NestedLoopTest : public ::testing::TestWithParam<NestedCase> {};

TEST_P(NestedLoopTest, CallsTheHandlerFromInside)
{
    constexpr int kNestedCalls = 5;
    const NestedCase& c = GetParam();
    TFakeServices world;
    world.follow = RealClockWrappingIn(c.hintMs.value_or(1) * kNestedCalls / 2);
    int depth = 0;
    bool nested = false;
    std::vector<std::uint32_t> inside; // the readings the nested calls saw
    std::optional<std::uint32_t> hint;
    int early = 0;
    QEventLoop* inner = nullptr;
    EXPECT_TRUE(RunUntilEnough([&](bool& Done) {
        Done = false;
        const std::uint32_t now = timeGetTime();
        if (depth > 0) {
            // The first call inside comes before the outer call has hinted.
            if (!inside.empty() && hint && Ahead(now, *hint) < 0)
                ++early;
            inside.push_back(now);
            if (inside.size() == kNestedCalls)
                inner->quit();
        }
        if (c.hintMs) {
            hint = now + *c.hintMs;
            Application->IdleUntil(*hint);
        }
        if (depth > 0 || nested)
            return nested && depth == 0;
        nested = true;
        ++depth;
        QEventLoop loop; // what a modal box runs
        inner = &loop;
        QTimer giveUp;
        QuitAfter(giveUp, loop, kGiveUpMs);
        loop.exec();
        --depth;
        return true;
    }));
    EXPECT_EQ(inside.size(), std::size_t(kNestedCalls)) << "the calls inside stopped";
    EXPECT_LE(early, c.hintMs ? kForeignEvents : 0) << "calls inside that came before their hinted reading";
}

INSTANTIATE_TEST_SUITE_P(IdleLoop, NestedLoopTest,
                         ::testing::Values(NestedCase{"NoHint", std::nullopt}, NestedCase{"ATickAhead", kTickGapMs + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, AnUntouchedGameIsCalledOncePerDueTick)
{
    // The game's hint on its own clock: once the game runs, each call is a
    // tick; drawing what the last one changed brings no call of its own.
    // A pump that ignored the hint would call about 15 times a tick, one
    // that counted redraws as events once more.
    constexpr int kTicks = 20;
    constexpr int kFirstTicks = 3; // the window may still be settling: the bar's first steps, say
    // The window's own coming up (activation, focus) does bring calls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QCoreApplication::processEvents();
    Start();
    int ticks = 0;
    int idleCalls = 0; // after the first ticks, calls that found nothing due
    std::uint32_t firstTick = 0;
    ASSERT_TRUE(RunUntilEnough([&](bool& Done) {
        if (!world.follow)
            world.follow = RealClockWrappingIn((kTickGapMs + 1) * (kFirstTicks + kTicks / 2));
        const int before = form.GameTicks;
        form.ApplicationIdle(Application, Done);
        if (form.GameTicks != before && ++ticks == 1)
            firstTick = form.LastTickTime;
        else if (form.GameTicks == before && ticks >= kFirstTicks)
            ++idleCalls;
        return ticks == kFirstTicks + kTicks;
    })) << "the ticks stopped";
    EXPECT_LE(idleCalls, kForeignEvents);
    EXPECT_LT(form.LastTickTime, firstTick) << "the clock was to wrap during the game";
}

// A Start after a long wait at the menu, on the real pump and the game's own
// clock: the menu costs no calls, the Start's own event brings the first
// tick at once, and the game's clock wraps a few ticks later.
struct MenuWaitCase {
    const char* name;
    std::uint64_t stayMs; // how long the menu waited, passed in an instant
};

class MenuWaitTest : public GameTest, public ::testing::WithParamInterface<MenuWaitCase> {};

TEST_P(MenuWaitTest, SleepsAtTheMenuThenStartTicksAtOnceAndTheTicksGoOnAcrossTheWrap)
{
    constexpr int kMenuMs = 300;
    constexpr std::size_t kTicks = 20;
    constexpr std::uint32_t kWrapInMs = 5 * (kTickGapMs + 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QCoreApplication::processEvents();
    const std::uint32_t startAt = 0u - kWrapInMs;
    world.clock = startAt - static_cast<std::uint32_t>(GetParam().stayMs);

    QEventLoop loop;
    bool started = false;
    int menuCalls = 0;
    int ticksAtTheFirstCall = -1;
    std::vector<std::uint32_t> ticks; // the game's readings of its ticks
    const auto realFromTheFirstTick = std::make_shared<std::optional<std::uint32_t>>();
    Application->OnIdle = [&](TObject* Sender, bool& Done) {
        const int before = form.GameTicks;
        form.ApplicationIdle(Sender, Done);
        if (!started) {
            ++menuCalls;
            return;
        }
        if (ticksAtTheFirstCall < 0)
            ticksAtTheFirstCall = form.GameTicks;
        if (form.GameTicks != before && ticks.size() < kTicks) {
            ticks.push_back(form.LastTickTime);
            if (ticks.size() == 1)
                *realFromTheFirstTick = SystemServices().Now();
        }
        if (ticks.size() == kTicks)
            loop.quit();
    };
    QTimer::singleShot(0, &loop, [] {}); // a pump left waiting on an earlier test's hint needs an event
    QTimer menu; // the player's Start, after the long wait
    menu.setSingleShot(true);
    QObject::connect(&menu, &QTimer::timeout, [&] {
        world.clock += static_cast<std::uint32_t>(GetParam().stayMs);
        ASSERT_EQ(world.clock, startAt);
        // The clock stands at the start until the first tick, and runs from
        // there: however long a busy machine takes to start the game, the
        // wrap comes a few ticks into it.
        world.follow = [realFromTheFirstTick, startAt] {
            return *realFromTheFirstTick ? startAt + (SystemServices().Now() - **realFromTheFirstTick) : startAt;
        };
        started = true;
        form.Menu1->trigger();
    });
    menu.start(kMenuMs);
    QTimer giveUp;
    QuitAfter(giveUp, loop, kGiveUpMs);
    loop.exec();
    Application->OnIdle = nullptr;

    // The window's settling and the zero timer bring a call or two.
    EXPECT_LE(menuCalls, 2 + kForeignEvents) << "calls at the menu, where nothing is due";
    EXPECT_EQ(ticksAtTheFirstCall, 1) << "the first call after Start ticks";
    ASSERT_EQ(ticks.size(), kTicks) << "the ticks stopped";
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(Ahead(ticks[i], ticks[i - 1]), std::int32_t(kTickGapMs + 1)) << "tick " << i;
    EXPECT_LT(ticks.back(), ticks.front()) << "the clock was to wrap during the game";
}

INSTANTIATE_TEST_SUITE_P(IdleLoop, MenuWaitTest,
                         ::testing::Values(MenuWaitCase{"AnHour", 3600000},
                                           MenuWaitCase{"ATurnOfTheClockAnd5ms", (std::uint64_t{1} << 32) + 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
