// Qt's settings the program makes for itself: made where the user has made none, left alone where the user has, and holding in the Qt it runs on.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QLibraryInfo>
#include <QVersionNumber>

#include "Desktop.h"
#include "DesktopForTests.h"
#include "FakeCompositor.h"

namespace {

std::optional<QByteArray> Read(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void Write(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Puts each setting back as the test run had it.
class QtDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const TQtSetting& setting : QtSettings())
            saved_.push_back(Read(setting.name));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Write(QtSettings()[i].name, saved_[i]);
    }

private:
    std::vector<std::optional<QByteArray>> saved_;
};

// Windows for which every setting is wanted, as the game's is: small, repainted
// often, drawn with the CPU.
constexpr TWindowKind kEveryKind{.smallAndRepaintedOften = true, .drawnByTheCpu = true};

// What the program sets, written out here: a setting dropped from the
// table, renamed or given another value shows.
struct TExpectedSetting {
    const char* name;
    const char* value;
    bool whereUnknown; // wanted where no compositor answered; wanted with any answer
};

std::vector<TExpectedSetting> ExpectedSettings()
{
    return {
        {"QT_NO_GUI_THREADPOOL", "1", true},
        {"QT_XCB_NO_MITSHM", "1", true},
        // Before Qt 6.5, Qt draws title bars on Wayland only with a working integration.
        {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", QLibraryInfo::version() >= QVersionNumber(6, 5)},
    };
}

// The variable as the test run was started with it, whatever has been set since.
std::optional<QByteArray> AtStart(const char* name)
{
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray& entry : QByteArray::fromStdString(all).split('\0'))
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    return std::nullopt;
}

TEST_F(QtDefaultsTest, TheTableHoldsEachSettingWithItsValue)
{
    const std::vector<TExpectedSetting> table = ExpectedSettings();
    std::vector<std::string> names, expectedNames;
    for (const TQtSetting& setting : QtSettings())
        names.emplace_back(setting.name);
    for (const TExpectedSetting& expected : table)
        expectedNames.emplace_back(expected.name);
    ASSERT_EQ(names, expectedNames);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TQtSetting& setting = QtSettings()[i];
        const TExpectedSetting& expected = table[i];
        EXPECT_STREQ(setting.value, expected.value) << setting.name;
        EXPECT_TRUE(setting.wanted(kEveryKind, TFrames::Compositor)) << setting.name;
        EXPECT_TRUE(setting.wanted(kEveryKind, TFrames::Client)) << setting.name;
        EXPECT_EQ(setting.wanted(kEveryKind, TFrames::Unknown), expected.whereUnknown) << setting.name;
        for (const TFrames frames : {TFrames::Compositor, TFrames::Client, TFrames::Unknown})
            EXPECT_FALSE(setting.wanted(TWindowKind{}, frames)) << setting.name << ": not for windows of no such kind";
    }
}

TEST_F(QtDefaultsTest, TheProgramsStartHasMadeEverySetting)
{
    // The test run's application object is the program's: by now each
    // setting it wants is the program's, or the one the run was started with;
    // each it doesn't want is as the run was started. The offscreen platform
    // asks no compositor anything.
    for (const TExpectedSetting& expected : ExpectedSettings()) {
        const std::optional<QByteArray> before = AtStart(expected.name);
        EXPECT_EQ(Read(expected.name), expected.whereUnknown ? before.value_or(expected.value) : before)
            << expected.name;
    }
}

// The threads of this process, by their ids.
QStringList Threads() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

// "NAME (ID)" of each thread in `now` that isn't in `before`.
std::string Started(const QStringList& before, const QStringList& now)
{
    std::string started;
    for (const QString& id : now) {
        if (before.contains(id))
            continue;
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        const QString comm = name.open(QIODevice::ReadOnly) ? QString::fromUtf8(name.readAll()).trimmed() : QString();
        started += (started.empty() ? "" : ", ") + comm.toStdString() + " (" + id.toStdString() + ")";
    }
    return started;
}

TEST(QtSettingsHoldTest, PaintingStartsNoThreadsOfQts)
{
    // Qt 6.4 has no switch for the pool it paints and scales with.
    if (QLibraryInfo::version() < QVersionNumber(6, 6))
        GTEST_SKIP() << "Qt " << qVersion() << " paints with its pool of threads whatever is set";
    // Qt splits a smooth scaling of more than 64 K pixels over its painting
    // pool, and the pool starts its threads as it takes the first work. With
    // the program's QT_NO_GUI_THREADPOOL, the scaling is done here alone.
    const QStringList before = Threads();
    QImage picture(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    const QImage scaled = picture.scaled(700, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(scaled.size(), QSize(700, 700));
    EXPECT_EQ(Started(before, Threads()), "");
}

struct UserCase {
    const char* name;
    std::optional<QByteArray> before; // what the user has; nullopt: nothing at all
    friend void PrintTo(const UserCase& c, std::ostream* os) { *os << c.name; }
};

class QtDefaultsUserTest : public QtDefaultsTest, public ::testing::WithParamInterface<UserCase> {};

TEST_P(QtDefaultsUserTest, OnlyWhatTheUserHasNotSetIsSet)
{
    const std::size_t count = QtSettings().size();
    ASSERT_GE(count, 1U);
    // The user's value on one setting at a time; the others unset, so the
    // case also shows that a user's own setting doesn't stop the rest.
    for (std::size_t user = 0; user < count; ++user) {
        for (std::size_t i = 0; i < count; ++i)
            Write(QtSettings()[i].name, i == user ? GetParam().before : std::nullopt);
        ApplyQtSettings(kEveryKind, TFrames::Client); // where every setting is wanted
        for (std::size_t i = 0; i < count; ++i) {
            const TQtSetting& setting = QtSettings()[i];
            const std::optional<QByteArray> expected =
                i == user && GetParam().before ? GetParam().before : QByteArray(setting.value);
            EXPECT_EQ(Read(setting.name), expected) << setting.name << " with the user's on " << QtSettings()[user].name;
        }
    }
}

// As above, from the program's start on Wayland, where the compositor is
// asked first: what the user has set stays, the buffer integration included,
// whether the compositor draws title bars or leaves them to the program.
TEST_P(QtDefaultsUserTest, OnWaylandTooTheUsersOwnStays)
{
    const std::size_t count = QtSettings().size();
    for (const std::vector<const char*>& offered : {std::vector<const char*>{"wl_compositor", "xdg_wm_base"},
                                                    {"wl_compositor", "xdg_wm_base", "zxdg_decoration_manager_v1"}}) {
        TFakeCompositor compositor(offered);
        ASSERT_NE(compositor.Socket(), nullptr);
        const QByteArray socket(compositor.Socket()), wayland("wayland");
        TScopedEnv display("WAYLAND_DISPLAY", &socket), handedOver("WAYLAND_SOCKET", nullptr),
            platform("QT_QPA_PLATFORM", &wayland);
        for (std::size_t user = 0; user < count; ++user) {
            for (std::size_t i = 0; i < count; ++i)
                Write(QtSettings()[i].name, i == user ? GetParam().before : std::nullopt);
            PrepareQtPlatform(kEveryKind);
            for (std::size_t i = 0; i < count; ++i) {
                const TQtSetting& setting = QtSettings()[i];
                const std::optional<QByteArray> expected =
                    i == user && GetParam().before ? GetParam().before : QByteArray(setting.value);
                EXPECT_EQ(Read(setting.name), expected)
                    << setting.name << " with the user's on " << QtSettings()[user].name << ", "
                    << offered.size() << " interfaces offered";
            }
        }
    }
    PrepareQtPlatform(kEveryKind); // the compositor's answer back as the offscreen run has it
}

INSTANTIATE_TEST_SUITE_P(Cases, QtDefaultsUserTest,
                         ::testing::Values(UserCase{"Unset", std::nullopt}, UserCase{"Zero", QByteArray("0")},
                                           UserCase{"Empty", QByteArray("")}, UserCase{"Other", QByteArray("yes")},
                                           UserCase{"AnIntegrationOfTheirOwn", QByteArray("wayland-egl")}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The filter on Qt's messages ----------------------------------------

struct TMessage {
    QtMsgType type;
    const char* category; // nullptr: none at all
    const char* text;
};

std::vector<std::string> passedOn;

void PassedOn(QtMsgType, const QMessageLogContext&, const QString& message) { passedOn.push_back(message.toStdString()); }

const char* const kNote = "Failed to load client buffer integration: \"none\"";
// Qt 6.11's words, when at-spi2-core's reader asks for the bus of the application's own.
const char* const kUnanswered =
    "AtSpiAdaptor::applicationInterface does not implement \"GetApplicationBusAddress\" \"/org/a11y/atspi/accessible/root\"";
constexpr char kAtSpi[] = "qt.accessibility.atspi";
const char* const kList = "Available client buffer integrations: wayland-egl, linux-dmabuf-unstable-v1";
constexpr char kWayland[] = "qt.qpa.wayland";

struct FilterCase {
    const char* name;
    std::vector<TMessage> said;
    std::vector<const char*> shown;
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class QtMessageFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(QtMessageFilterTest, OnlyQtsNotesOnTheMissingIntegrationAndUnansweredReadersAreKeptOff)
{
    passedOn.clear();
    // Any other warning ends a note's wait for its list, so each case starts afresh.
    const QMessageLogContext start(nullptr, 0, nullptr, kWayland);
    FilterQtMessage(PassedOn, QtWarningMsg, start, QStringLiteral("start"));
    passedOn.clear();
    for (const TMessage& message : GetParam().said) {
        const QMessageLogContext context("qwaylandintegration.cpp", 1, "initializeClientBufferIntegration",
                                         message.category);
        FilterQtMessage(PassedOn, message.type, context, QString::fromUtf8(message.text));
    }
    EXPECT_EQ(passedOn, std::vector<std::string>(GetParam().shown.begin(), GetParam().shown.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, QtMessageFilterTest,
    ::testing::Values(
        FilterCase{"TheNoteAndItsList", {{QtWarningMsg, kWayland, kNote}, {QtWarningMsg, kWayland, kList}}, {}},
        FilterCase{"TheSameTextUnderAnotherCategory",
                   {{QtWarningMsg, "qt.qpa.wayland.textinput", kNote}, {QtWarningMsg, "default", kNote},
                    {QtWarningMsg, nullptr, kNote}},
                   {kNote, kNote, kNote}},
        FilterCase{"TheSameTextAsAnotherKindOfMessage",
                   {{QtCriticalMsg, kWayland, kNote}, {QtInfoMsg, kWayland, kNote}}, {kNote, kNote}},
        FilterCase{"AnyOtherWaylandWarning",
                   {{QtWarningMsg, kWayland, "Wayland does not support QWindow::requestActivate()"},
                    {QtWarningMsg, kWayland, "Failed to load client buffer integration: \"wayland-egl\""}},
                   {"Wayland does not support QWindow::requestActivate()",
                    "Failed to load client buffer integration: \"wayland-egl\""}},
        FilterCase{"TheListWithoutTheNote", {{QtWarningMsg, kWayland, kList}}, {kList}},
        FilterCase{"TheListAfterAnotherWarning",
                   {{QtWarningMsg, kWayland, kNote}, {QtWarningMsg, kWayland, "Creating a fake screen"},
                    {QtWarningMsg, kWayland, kList}},
                   {"Creating a fake screen", kList}},
        FilterCase{"TheListUnderAnotherCategory",
                   {{QtWarningMsg, kWayland, kNote}, {QtWarningMsg, "qt.qpa.xcb", kList}}, {kList}},
        FilterCase{"CallsOfAReaderThatQtDoesNotAnswer",
                   {{QtWarningMsg, kAtSpi, kUnanswered},
                    {QtWarningMsg, kAtSpi, "AtSpiAdaptor::componentInterface does not implement \"GetMDIZOrder\" \"/\""}},
                   {}},
        FilterCase{"AnyOtherAccessibilityWarning",
                   {{QtWarningMsg, kAtSpi, "Could not find accessible on path: \"/org/a11y/atspi/accessible/7\""},
                    {QtWarningMsg, kAtSpi, "AtSpiAdaptor::handleMessage: unhandled interface"},
                    {QtWarningMsg, "default", kUnanswered}, {QtCriticalMsg, kAtSpi, kUnanswered}},
                   {"Could not find accessible on path: \"/org/a11y/atspi/accessible/7\"",
                    "AtSpiAdaptor::handleMessage: unhandled interface", kUnanswered, kUnanswered}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
