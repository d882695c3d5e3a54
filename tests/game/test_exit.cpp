// Leaving the game: the Exit command, the close box and SIGTERM end the event loop at once, with exit code 0.
// SPDX-License-Identifier: MIT
#include <signal.h>

#include <functional>

#include <QApplication>
#include <QTimer>

#include "GameFixture.h"

namespace {

constexpr int kHangMs = 5000; // an event loop still running after this won't end by itself

struct ExitCase {
    const char* name;
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(TForm1&)> leave;
};

class ExitTest : public GameTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsTheLoopMidGameWithCode0AndNoDialogs)
{
    Start();
    TickSpawning(3);
    ASSERT_TRUE(form.Playing);

    QTimer::singleShot(0, &form, [this] { GetParam().leave(form); });
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    hang.start(kHangMs);
    const int code = Application->Run();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(hang.isActive()) << "the loop ran on until stopped from outside";
    EXPECT_TRUE(world.dialogs.empty());
    EXPECT_FALSE(form.isVisible()) << "the window closes";
}

INSTANTIATE_TEST_SUITE_P(
    Leave, ExitTest,
    ::testing::Values(ExitCase{"ExitCommand", [](TForm1& form) { form.Menu2->trigger(); }},
                      ExitCase{"CloseBox", [](TForm1& form) { form.close(); }},
                      // As the session asks a program to end; left to itself it would kill the test.
                      ExitCase{"Sigterm", [](TForm1&) { raise(SIGTERM); }}),
    [](const auto& info) { return info.param.name; });

} // namespace
