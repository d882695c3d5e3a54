// Small measuring tools the pacing benchmark shares: a monotonic nanosecond clock, percentiles, CPU use.
// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace pacing {

inline std::int64_t NowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

inline constexpr double kNsPerMs = 1e6;
inline constexpr std::int64_t kMsNs = 1000000; // the same, for whole-nanosecond arithmetic on NowNs()
inline constexpr double kNsPerUs = 1e3;
inline constexpr double kNsPerS = 1e9;

// Minimum, median, 99th percentile and maximum of a set of samples.
struct TSpread {
    double min = 0, median = 0, p99 = 0, max = 0;
    std::size_t count = 0;
};

inline TSpread Spread(std::vector<double> samples)
{
    TSpread s;
    s.count = samples.size();
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[static_cast<std::size_t>(q * double(samples.size() - 1) + 0.5)]; };
    s.min = samples.front();
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = samples.back();
    return s;
}

// What the process has used so far: CPU time of all its threads and the
// times any of them went to sleep (each such sleep ends in a wake-up); and
// the sleeps of the calling thread alone, the GUI thread's.
struct TUsage {
    std::int64_t wallNs = 0;
    double cpuS = 0;
    long sleeps = 0;
    long threadSleeps = 0;
    long calls = 0; // idle handler calls, filled in by the caller
};

inline TUsage UsageNow(long calls)
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    rusage thread{};
    getrusage(RUSAGE_THREAD, &thread);
    const auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    return {NowNs(), seconds(ru.ru_utime) + seconds(ru.ru_stime), ru.ru_nvcsw, thread.ru_nvcsw, calls};
}

// CPU seconds per wall second, wake-ups and idle calls per second between two readings.
struct TRate {
    double cpu = 0, wakeupsPerS = 0, threadWakeupsPerS = 0, callsPerS = 0;
};

inline TRate RateBetween(const TUsage& from, const TUsage& to)
{
    const double wall = double(to.wallNs - from.wallNs) / kNsPerS;
    return {(to.cpuS - from.cpuS) / wall, double(to.sleeps - from.sleeps) / wall,
            double(to.threadSleeps - from.threadSleeps) / wall, double(to.calls - from.calls) / wall};
}

} // namespace pacing
