// The question put to a Wayland compositor before Qt starts: does it draw title bars? Asked of a small compositor of our own.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include <QByteArray>

#include <wayland-server.h>

#include "Desktop.h"

namespace {

// A compositor that offers the interfaces it is given, by name only, and
// answers on a socket of its own in XDG_RUNTIME_DIR until it is destroyed.
class TFakeCompositor {
public:
    explicit TFakeCompositor(const std::vector<const char*>& offered) : display_(wl_display_create())
    {
        for (const char* name : offered) {
            interfaces_.push_back(wl_interface{name, 1, 0, nullptr, 0, nullptr});
            wl_global_create(display_, &interfaces_.back(), 1, &interfaces_.back(), Bind);
        }
        socket_ = wl_display_add_socket_auto(display_);
        loop_ = std::thread([this] {
            wl_event_loop* events = wl_display_get_event_loop(display_);
            while (!stop_) {
                wl_event_loop_dispatch(events, 10);
                wl_display_flush_clients(display_);
            }
        });
    }
    ~TFakeCompositor()
    {
        stop_ = true;
        loop_.join();
        wl_display_destroy(display_);
    }
    const char* Socket() const { return socket_; }

private:
    // The game only reads the list; a client that binds gets an object that answers nothing.
    static void Bind(wl_client* client, void* interface, uint32_t version, uint32_t id)
    {
        wl_resource_create(client, static_cast<const wl_interface*>(interface), static_cast<int>(version), id);
    }

    wl_display* display_;
    std::deque<wl_interface> interfaces_; // stays where it is as it grows
    const char* socket_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread loop_;
};

// Sets an environment variable for the test's length, then puts it back.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const QByteArray* value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~TScopedEnv() { saved_ ? qputenv(name_, *saved_) : qunsetenv(name_); }

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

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
