// Qt's settings the program makes for itself: made where the user has made none, and left alone where the user has.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "platform/QtDefaults.h"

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
        for (const TQtDefault& setting : QtDefaults())
            saved_.push_back(Read(setting.name));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Write(QtDefaults()[i].name, saved_[i]);
    }

private:
    std::vector<std::optional<QByteArray>> saved_;
};

TEST_F(QtDefaultsTest, TheProgramsStartHasMadeEverySetting)
{
    // The test run's application object is the program's: by now each
    // setting is the program's, or the one the run was started with.
    for (const TQtDefault& setting : QtDefaults())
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
    const std::size_t count = QtDefaults().size();
    ASSERT_GE(count, 1U);
    // The user's value on one setting at a time; the others unset, so the
    // case also shows that a user's own setting doesn't stop the rest.
    for (std::size_t user = 0; user < count; ++user) {
        for (std::size_t i = 0; i < count; ++i)
            Write(QtDefaults()[i].name, i == user ? GetParam().before : std::nullopt);
        ApplyQtDefaults();
        for (std::size_t i = 0; i < count; ++i) {
            const TQtDefault& setting = QtDefaults()[i];
            const std::optional<QByteArray> expected =
                i == user && GetParam().before ? GetParam().before : QByteArray(setting.value);
            EXPECT_EQ(Read(setting.name), expected) << setting.name << " with the user's on " << QtDefaults()[user].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QtDefaultsUserTest,
                         ::testing::Values(UserCase{"Unset", std::nullopt}, UserCase{"Zero", QByteArray("0")},
                                           UserCase{"Empty", QByteArray("")}, UserCase{"Other", QByteArray("yes")}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
