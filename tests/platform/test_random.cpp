// The real generator behind Randomize and Random: seeded anew from the clock, uniform over its range.
// SPDX-License-Identifier: MIT
#include <set>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QProcess>

#include <gtest/gtest.h>

#include "SeamForTests.h"

namespace {

std::vector<int> Draws(int n, int count)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(SystemServices().Draw(n));
    return draws;
}

// The first draws of a fresh process, as the game makes them after its start-up's Randomize.
QList<QByteArray> FirstDrawsOfAFreshRun()
{
    QProcess probe;
    probe.start(QStringLiteral(RANDOM_PROBE), {});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {};
    return probe.readAllStandardOutput().trimmed().split('\n');
}

TEST(RealGenerator, TwoRunsDrawDifferently)
{
    // 16 draws from a billion alike by chance: never. A Randomize that seeded
    // nothing, or from a clock too coarse to tell two starts apart, gives two
    // runs the same draws.
    const QList<QByteArray> first = FirstDrawsOfAFreshRun();
    const QList<QByteArray> second = FirstDrawsOfAFreshRun();
    ASSERT_EQ(first.size(), 16) << "the probe did not run";
    ASSERT_EQ(second.size(), 16) << "the probe did not run";
    EXPECT_NE(first, second);
    for (const QByteArray& draw : first + second) {
        bool number = false;
        const long value = draw.toLong(&number);
        EXPECT_TRUE(number && value >= 0 && value < 1000000000) << draw.toStdString();
    }
}

struct RangeCase {
    const char* name;
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
    int n;
};

class RealRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RealRangeTest, DrawsStayWithinZeroToNLessOneAndReachBothEnds)
{
    const int n = GetParam().n;
    SystemServices().Seed();
    std::set<int> seen;
    for (int draw : Draws(n, 200 * n)) {
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, n);
        seen.insert(draw);
    }
    // 200 draws a value: one missing by chance is far beyond rare.
    EXPECT_EQ(seen.size(), std::size_t(n)) << "every value of the range comes up";
}

// A single value, the targets' pick, the roll's least and greatest usual ranges.
INSTANTIATE_TEST_SUITE_P(Random, RealRangeTest,
                         ::testing::Values(RangeCase{"One", 1}, RangeCase{"Targets", 17}, RangeCase{"Ten", 10},
                                           RangeCase{"Sixty", 60}, RangeCase{"SeventySeven", 77}),
                         [](const auto& info) { return info.param.name; });

} // namespace
