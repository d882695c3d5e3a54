// The question put to a Wayland compositor before Qt starts: does it draw title bars? Asked of a small compositor of our own.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <QByteArray>

#include "Desktop.h"
#include "FakeCompositor.h"

namespace {

struct FramesCase {
    const char* name;
    std::vector<const char*> offered;
    TFrames expected;
    friend void PrintTo(const FramesCase& c, std::ostream* out) { *out << c.name; }
};

class CompositorFramesTest : public ::testing::TestWithParam<FramesCase> {};

TEST_P(CompositorFramesTest, TheAnswerFollowsWhatTheCompositorOffers)
{
    TFakeCompositor compositor(GetParam().offered);
    ASSERT_NE(compositor.Socket(), nullptr);
    const QByteArray socket(compositor.Socket());
    TScopedEnv display("WAYLAND_DISPLAY", &socket);
    TScopedEnv handedOver("WAYLAND_SOCKET", nullptr);
    EXPECT_EQ(AskCompositorForFrames(), GetParam().expected);
    EXPECT_EQ(AskCompositorForFrames(), GetParam().expected) << "the first question leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, CompositorFramesTest,
    ::testing::Values(
        // As KDE's: it draws frames for any program that asks.
        FramesCase{"OffersToDrawFrames",
                   {"wl_compositor", "wl_shm", "xdg_wm_base", "zxdg_decoration_manager_v1"},
                   TFrames::Compositor},
        // As GNOME's: frames are the programs' own business.
        FramesCase{"LeavesFramesToThePrograms", {"wl_compositor", "wl_shm", "xdg_wm_base", "gtk_shell1"}, TFrames::Client},
        // A name that merely starts the same is another interface.
        FramesCase{"OffersALookalike", {"xdg_wm_base", "zxdg_decoration_manager_v1_extra"}, TFrames::Client}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompositorFrames, NoCompositorMeansNoAnswer)
{
    const QByteArray nowhere("tappomat-no-such-compositor");
    TScopedEnv display("WAYLAND_DISPLAY", &nowhere);
    TScopedEnv handedOver("WAYLAND_SOCKET", nullptr);
    EXPECT_EQ(AskCompositorForFrames(), TFrames::Unknown);
}

TEST(CompositorFrames, AConnectionHandedOverIsLeftToQt)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const QByteArray fd = QByteArray::number(ends[0]);
    TScopedEnv handedOver("WAYLAND_SOCKET", &fd);
    EXPECT_EQ(AskCompositorForFrames(), TFrames::Unknown);
    EXPECT_NE(fcntl(ends[0], F_GETFD), -1) << "the connection is still open";
    EXPECT_EQ(qgetenv("WAYLAND_SOCKET"), fd) << "and still named for Qt";
    close(ends[0]);
    close(ends[1]);
}

} // namespace
