// The desktop's settings through its settings portal: on a bus of the tests' own, new, old, slow or absent.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "Desktop.h"
#include "Portal.h"
#include "PrivateBus.h"

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kWm = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString kButtonLayout = QStringLiteral("button-layout");

// The portal on the bus, which knows a few settings and answers as a new one
// (ReadOne), an old one (Read alone, one variant more around each value) or
// too late; or none at all.
enum class TPortalKind { New, Old, Slow, None };

struct Row {
    const char* name;
    TPortalKind kind;
    QString ns;
    QString key;
    std::optional<QVariant> expected;
};

template <class Row>
class OnABusOfItsOwn : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        if (!bus_.Start())
            GTEST_SKIP() << bus_.Why();
    }

    TPrivateBus bus_;
};

using PortalTest = OnABusOfItsOwn<Row>;

const TPortalSettings kSettings = {{{kAppearance, kColorScheme}, QVariant(1u)},
                                   {{kWm, kButtonLayout}, QVariant(QStringLiteral("close,minimize:appmenu"))}};

const Row kRows[] = {
    {"ANewPortalsColourScheme", TPortalKind::New, kAppearance, kColorScheme, QVariant(1u)},
    {"AnOldPortalsOutOfItsSecondVariant", TPortalKind::Old, kAppearance, kColorScheme, QVariant(1u)},
    {"AString", TPortalKind::New, kWm, kButtonLayout, QVariant(QStringLiteral("close,minimize:appmenu"))},
    {"ASettingItDoesNotHave", TPortalKind::New, kAppearance, QStringLiteral("contrast"), std::nullopt},
    {"AnOldPortalWithoutTheSetting", TPortalKind::Old, kWm, QStringLiteral("theme"), std::nullopt},
    {"NoPortalOnTheBus", TPortalKind::None, kAppearance, kColorScheme, std::nullopt},
    {"APortalThatAnswersTooLate", TPortalKind::Slow, kAppearance, kColorScheme, std::nullopt},
};

TEST_P(PortalTest, ReadsOneSetting)
{
    const Row& row = GetParam();
    if (row.kind != TPortalKind::None)
        ASSERT_TRUE(bus_.StartPortal(row.kind == TPortalKind::Old,
                                     row.kind == TPortalKind::Slow ? 10 * kDesktopSettingTimeoutMs : 0, kSettings));
    // A machine loaded many times over its cores can keep even a ready
    // portal's answer past the read's deadline: that answer then comes later,
    // as at a cold start, and is the one read.
    QObject context;
    std::optional<QVariant> late;
    QElapsedTimer timer;
    timer.start();
    std::optional<QVariant> value =
        row.expected ? ReadDesktopSettingOrLater(row.ns, row.key, &context, [&](const QVariant& v) { late = v; })
                     : ReadDesktopSetting(row.ns, row.key);
    EXPECT_LT(timer.elapsed(), 10 * kDesktopSettingTimeoutMs) << "never waits for a late answer";
    if (!value && row.expected) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return late.has_value(); }, 30000)) << "the late answer never came";
        value = late;
    }
    ASSERT_EQ(value.has_value(), row.expected.has_value());
    if (value)
        EXPECT_EQ(*value, *row.expected);
}

INSTANTIATE_TEST_SUITE_P(Portal, PortalTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A portal that answers each question after the read has stopped waiting,
// as one does that the question itself starts.
struct LateRow {
    const char* name;
    bool old; // Read alone
    QString key;
    std::optional<QVariant> expected; // nullopt: nothing is handed on
};

void PrintTo(const LateRow& row, std::ostream* out) { *out << row.name; }

using PortalLateTest = OnABusOfItsOwn<LateRow>;

constexpr int kLateMs = 3 * kDesktopSettingTimeoutMs;

const LateRow kLateRows[] = {
    {"ANewPortalsAnswer", false, kColorScheme, QVariant(1u)},
    {"AnOldPortalsAnswer", true, kColorScheme, QVariant(1u)},
    {"ASettingItDoesNotHave", false, QStringLiteral("contrast"), std::nullopt},
};

// The answer is handed on when it comes; meanwhile a read of another
// setting doesn't wait at all, and its answer is handed on too.
TEST_P(PortalLateTest, ALateAnswerIsHandedOnWhenItComes)
{
    const LateRow& row = GetParam();
    ASSERT_TRUE(bus_.StartPortal(row.old, kLateMs, kSettings));
    QObject context;
    std::optional<QVariant> first, second;
    EXPECT_EQ(ReadDesktopSettingOrLater(kAppearance, row.key, &context, [&](const QVariant& v) { first = v; }),
              std::nullopt);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ReadDesktopSettingOrLater(kWm, kButtonLayout, &context, [&](const QVariant& v) { second = v; }),
              std::nullopt);
    EXPECT_LT(timer.elapsed(), kDesktopSettingTimeoutMs) << "no second wait for a portal yet to answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 20 * kLateMs)) << "the second answer";
    EXPECT_EQ(*second, QVariant(QStringLiteral("close,minimize:appmenu")));
    if (row.expected)
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 20 * kLateMs)) << "the first answer";
    EXPECT_EQ(first, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Portal, PortalLateTest, ::testing::ValuesIn(kLateRows),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer that comes after its context has gone is handed to nobody.
TEST(Portal, ALateAnswerOutlivingItsContextIsDropped)
{
    TPrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << bus.Why();
    ASSERT_TRUE(bus.StartPortal(false, kLateMs, kSettings));
    bool handed = false;
    auto context = std::make_unique<QObject>();
    ReadDesktopSettingOrLater(kAppearance, kColorScheme, context.get(), [&](const QVariant&) { handed = true; });
    context.reset();
    std::optional<QVariant> after;
    QObject other;
    ReadDesktopSettingOrLater(kWm, kButtonLayout, &other, [&](const QVariant& v) { after = v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.has_value(); }, 20 * kLateMs)) << "a later answer";
    EXPECT_FALSE(handed);
}

TEST(Portal, TellsOfAChangeToTheSettingWatched)
{
    TPrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << bus.Why();
    ASSERT_TRUE(bus.StartPortal(false, 0, {{{kAppearance, kColorScheme}, QVariant(0u)}}));

    QObject context;
    std::vector<QVariant> seen;
    const auto see = [&](const QVariant& v) { seen.push_back(v); };
    ASSERT_TRUE(WatchDesktopSetting(kAppearance, kColorScheme, &context, see));
    bus.AnnounceChange(kWm, kButtonLayout, QVariant(QStringLiteral("close")));
    bus.AnnounceChange(kAppearance, kColorScheme, QVariant(1u));
    // A QTest wait's failure would not fail the test: gtest is told here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000)) << "told of the change";
    // The other setting's change was sent first, so it would have come first.
    EXPECT_EQ(seen, std::vector<QVariant>{QVariant(1u)}) << "only the setting watched, unwrapped";
}

TEST(Portal, StartsNoBusWhereNoneIsNamed)
{
    QTemporaryDir runtime;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(ReadDesktopSetting(kAppearance, kColorScheme), std::nullopt);
    QObject context;
    EXPECT_FALSE(WatchDesktopSetting(kAppearance, kColorScheme, &context, [](const QVariant&) {}));
    if (!address.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", runtimeDir);
}

} // namespace
