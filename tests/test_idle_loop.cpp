// The platform's idle pump: it keeps calling, it sleeps in between, and it honours Done.
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace {

// Long enough for any loaded machine; only a pump that has stopped calling takes it.
constexpr int kGiveUpMs = 10000;

// Runs the event loop for `ms` with `handler` as the idle handler; returns the calls.
int CallsWhileRunning(int ms, const std::function<void(bool&)>& handler)
{
    int calls = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++calls;
        handler(Done);
    };
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    Application->OnIdle = nullptr;
    return calls;
}

TEST(IdleLoop, KeepsCallingOnceAMillisecondWithoutSpinning)
{
    // A busy loop makes these calls within microseconds; a pump that sleeps
    // until the clock's next step needs at least a millisecond for each; one
    // that stopped calling never gets there. Load can only make it slower.
    constexpr int kCalls = 100;
    int calls = 0;
    QEventLoop loop;
    Application->OnIdle = [&](TObject*, bool& Done) {
        Done = false;
        if (++calls == kCalls)
            loop.quit();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
    loop.exec();
    Application->OnIdle = nullptr;
    EXPECT_EQ(calls, kCalls) << "the calls stopped";
    EXPECT_GE(elapsed.elapsed(), kCalls - 2) << "the calls came faster than the clock steps";
}

TEST(IdleLoop, EachCallComesAfterTheClocksNextStep)
{
    // Calls come once a clock step: a call that found the same reading as
    // the one before would be a wasted wake-up, and a step without a call
    // would make the tick that needs it late.
    std::optional<std::uint32_t> last;
    int repeats = 0;
    const int calls = CallsWhileRunning(200, [&](bool& Done) {
        Done = false;
        const std::uint32_t now = timeGetTime();
        repeats += now == last;
        last = now;
    });
    EXPECT_EQ(repeats, 0);
    EXPECT_GE(calls, 20);
}

TEST(IdleLoop, DoneTrueWaitsForTheNextEvent)
{
    QTimer poke;
    int pokes = 0;
    QObject::connect(&poke, &QTimer::timeout, [&] { ++pokes; });
    int calls = CallsWhileRunning(100, [&](bool&) {
        if (pokes == 0)
            poke.start(30);
    });
    // One call to begin with, then one after each poke and one after the quit.
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 2 * pokes + 4);
    EXPECT_LT(calls, 20) << "left Done true, the handler must not be called in a loop";
}

TEST(IdleLoop, AHandlerWithANestedLoopIsCalledFromInsideIt)
{
    constexpr int kNestedCalls = 5;
    int depth = 0;
    int nestedCalls = 0;
    bool nested = false;
    CallsWhileRunning(50, [&](bool& Done) {
        Done = false;
        if (depth > 0) {
            ++nestedCalls;
            return;
        }
        if (nested)
            return;
        nested = true;
        ++depth;
        QEventLoop inner; // what a modal box runs
        QTimer poll;      // quits once the calls have come, or gives up
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (nestedCalls >= kNestedCalls)
                inner.quit();
        });
        poll.start(1);
        QTimer::singleShot(kGiveUpMs, &inner, &QEventLoop::quit);
        inner.exec();
        --depth;
    });
    EXPECT_GE(nestedCalls, kNestedCalls);
}

} // namespace
