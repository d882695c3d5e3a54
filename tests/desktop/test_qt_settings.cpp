// Qt's settings the program makes for itself: made where the user has made none, and left alone where the user has.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "Desktop.h"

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

TEST_F(QtDefaultsTest, TheProgramsStartHasMadeEverySetting)
{
    // The test run's application object is the program's: by now each
    // setting it wants is the program's, or the one the run was started with.
    // The offscreen platform asks no compositor anything.
    for (const TQtSetting& setting : QtSettings())
        if (setting.wanted(TFrames::Unknown))
            EXPECT_TRUE(qEnvironmentVariableIsSet(setting.name)) << setting.name;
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
        ApplyQtSettings(TFrames::Client); // where every setting is wanted
        for (std::size_t i = 0; i < count; ++i) {
            const TQtSetting& setting = QtSettings()[i];
            const std::optional<QByteArray> expected =
                i == user && GetParam().before ? GetParam().before : QByteArray(setting.value);
            EXPECT_EQ(Read(setting.name), expected) << setting.name << " with the user's on " << QtSettings()[user].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QtDefaultsUserTest,
                         ::testing::Values(UserCase{"Unset", std::nullopt}, UserCase{"Zero", QByteArray("0")},
                                           UserCase{"Empty", QByteArray("")}, UserCase{"Other", QByteArray("yes")}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
