// What Beep() costs its caller, the GUI thread: per call, while a sound server takes the sounds.
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "SoundServer.h"
#include "Platform.h"

namespace {

constexpr int kTickPaceUs = 20000; // a beep per pop-up: never more often than a tick
constexpr int kPacedBeeps = 250;

// range(0): the pause between two calls, in microseconds; 0 is a flood.
void BM_Beep(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto gap = std::chrono::microseconds(state.range(0));
    std::vector<double> costs;
    for (auto _ : state) {
        const auto start = Clock::now();
        Beep();
        costs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        if (gap.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(gap);
            state.ResumeTiming();
        }
    }
    std::sort(costs.begin(), costs.end());
    const auto at = [&](double q) { return costs[static_cast<std::size_t>(q * double(costs.size() - 1))]; };
    state.counters["p50_ns"] = at(0.50);
    state.counters["p99_ns"] = at(0.99);
    state.counters["max_ns"] = costs.back();
}
BENCHMARK(BM_Beep)->Arg(0)->ArgName("gap_us");
BENCHMARK(BM_Beep)->Arg(kTickPaceUs)->ArgName("gap_us")->Iterations(kPacedBeeps);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The sounds go to a private server of our own, never to the desktop's.
    TSoundServer server;
    const bool served = TSoundServer::Missing().isEmpty() && server.Start();
    const QString socket = served ? server.Socket() : server.Path(QStringLiteral("nobody-here"));
    qputenv("PULSE_SERVER", QByteArray("unix:" + socket.toLocal8Bit()));
    benchmark::AddCustomContext("sound server", served ? "private, with a silent sink" : "none");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
