// The idle handler's cost without a tick, the cost of a tick, and a tick's heap allocations.
// SPDX-License-Identifier: MIT
#include <atomic>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "FakeServices.h"
#include "Unit1.h"

// Every heap allocation in the process goes through here, so a benchmark can
// count what one iteration allocates. Counting malloc itself, not operator
// new, also sees Qt's strings and lists and the font shaper's buffers.
static std::atomic<long> gAllocations{0};

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace {

void BM_BareClockRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(timeGetTime());
}
BENCHMARK(BM_BareClockRead);

void BM_IdleWithoutTick(benchmark::State& state)
{
    TForm1 form;
    form.Menu1Click();
    form.LastTickTime = timeGetTime(); // the real clock: no tick for 15 ms
    bool done = true;
    for (auto _ : state) {
        form.ApplicationIdle(Application, done);
        benchmark::DoNotOptimize(done);
        if (form.GameTicks != 0) { // a tick slipped in; keep it out of the figure
            state.PauseTiming();
            form.GameTicks = 0;
            form.LastTickTime = timeGetTime();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_IdleWithoutTick);

// One tick of a running game on a shown window: with no pop-up or with one,
// with the score as it was (most ticks) or a new one (a tick after a hit).
void BM_Tick(benchmark::State& state)
{
    const bool spawning = state.range(0) != 0;
    const bool newScore = state.range(1) != 0;
    TFakeServices world;
    TForm1 form;
    form.show();
    form.Menu1Click();
    bool done = true;
    long allocations = 0;
    long ticks = 0;
    for (auto _ : state) {
        if (spawning)
            world.SpawnNext(static_cast<int>(ticks % kTargetCount));
        world.clock += 16;
        if (newScore)
            ++form.Score; // so the label's text really changes
        const long before = gAllocations.load(std::memory_order_relaxed);
        form.ApplicationIdle(Application, done);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++ticks;
        if (form.GameTicks == kGameTicks - 1) { // never reach the end-of-game dialogs
            state.PauseTiming();
            form.GameTicks = 0;
            state.ResumeTiming();
        }
        if (spawning && ticks % 64 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents(); // let the window catch up on its repaints
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_tick"] = benchmark::Counter(double(allocations) / double(ticks));
    world.ranges.clear();
}
BENCHMARK(BM_Tick)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"spawn", "newscore"});

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
