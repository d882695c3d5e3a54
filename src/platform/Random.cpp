// The process's one pseudo-random generator.
// SPDX-License-Identifier: MIT
#include <chrono>
#include <random>

#include "Seam.h"

namespace {
std::mt19937& generator()
{
    // Starts from the standard's fixed default seed, so draws made before Seed() are the same in
    // each run.
    static std::mt19937 engine;
    return engine;
}
} // namespace

void Randomize() { Services().Seed(); }
int Random(int n) { return Services().Draw(n); }

void TSystemServices::Seed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32)};
    generator().seed(seed);
}

int TSystemServices::Draw(int n)
{
    // Both bounds are included: n = 6 gives 0 to 5, and n must be at least 1.
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}
