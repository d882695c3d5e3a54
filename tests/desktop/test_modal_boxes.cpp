// A box marked modal through GNOME's shell protocol where the compositor learns it only so, asked of a compositor of our own.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wayland-client.h>

#include "FakeCompositor.h"
#include "ModalBoxes.h"

namespace {

// GNOME's shell protocol as its compositor publishes it (version 4 here),
// not as the program's own description has it: every message up to that
// version in its order, so that a request the program sends under a wrong
// number arrives here under another name, and an event the program's
// description lacks breaks its connection.
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", kNoTypes},
    {"set_modal", "", kNoTypes},
    {"unset_modal", "", kNoTypes},
    {"present", "u", kNoTypes},
    {"request_focus", "3?s", kNoTypes},
    {"release", "4", kNoTypes},
};
const wl_message kSurfaceEvents[] = {{"configure", "a", kNoTypes}, {"configure_edges", "2a", kNoTypes}};
const wl_interface kGtkSurface = {"gtk_surface1", 4, 6, kSurfaceRequests, 2, kSurfaceEvents};
const wl_interface* kGetGtkSurfaceTypes[] = {&kGtkSurface, &wl_surface_interface};
const wl_interface* kSystemBellTypes[] = {&kGtkSurface};
const wl_message kShellRequests[] = {
    {"get_gtk_surface", "no", kGetGtkSurfaceTypes},
    {"set_startup_id", "?s", kNoTypes},
    {"system_bell", "?o", kSystemBellTypes},
    {"notify_launch", "3s", kNoTypes},
};
const wl_message kShellEvents[] = {{"capabilities", "u", kNoTypes}};
const wl_interface kGtkShell = {"gtk_shell1", 4, 4, kShellRequests, 1, kShellEvents};

// A client's surface, made on the connection's default queue as Qt makes its windows'.
class TSurface {
public:
    explicit TSurface(wl_display* display)
    {
        wl_registry* registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &kListener, &compositor_);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        if (compositor_)
            surface_ = wl_compositor_create_surface(compositor_);
    }
    ~TSurface()
    {
        if (surface_)
            wl_surface_destroy(surface_);
        if (compositor_)
            wl_compositor_destroy(compositor_);
    }
    wl_surface* get() const { return surface_; }

private:
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        if (std::string(interface) == wl_compositor_interface.name)
            *static_cast<wl_compositor**>(data) =
                static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    }
    static void GlobalRemoved(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener kListener = {Global, GlobalRemoved};

    wl_compositor* compositor_ = nullptr;
    wl_surface* surface_ = nullptr;
};

struct MarkCase {
    const char* name;
    std::vector<TFakeCompositor::TOffer> offered; // beside wl_compositor
    std::vector<std::string> expected;            // what is asked of GNOME's shell
    friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

class ModalBoxesTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ModalBoxesTest, ABoxIsMarkedModalOnlyWhereTheCompositorLearnsItSo)
{
    std::vector<TFakeCompositor::TOffer> offered{{wl_compositor_interface, 4}};
    offered.insert(offered.end(), GetParam().offered.begin(), GetParam().offered.end());
    TFakeCompositor compositor(offered);
    ASSERT_NE(compositor.Socket(), nullptr);
    wl_display* display = wl_display_connect(compositor.Socket());
    ASSERT_NE(display, nullptr);
    {
        TSurface box(display);
        ASSERT_NE(box.get(), nullptr);
        TGtkShell shell(display);
        EXPECT_EQ(shell.MarksBoxes(), !GetParam().expected.empty());
        gtk_surface1* mark = shell.MarkModal(box.get());
        EXPECT_EQ(mark != nullptr, !GetParam().expected.empty());
        // The compositor has read the requests, and the program its answers.
        EXPECT_GE(wl_display_roundtrip(display), 0);
        shell.Forget(mark);
    }
    EXPECT_EQ(wl_display_get_error(display), 0) << "the connection survives the compositor's events";
    wl_display_disconnect(display);
    std::vector<std::string> asked;
    for (const std::string& request : compositor.Requests())
        if (request.find("gtk_") != std::string::npos)
            asked.push_back(request);
    EXPECT_EQ(asked, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, ModalBoxesTest,
    ::testing::Values(
        // As mutter 43: the box's surface gets GNOME's mark, at the version that has set_modal.
        MarkCase{"OffersGnomesShellAlone",
                 {{"xdg_wm_base"}, {kGtkShell, 4}},
                 {"bind gtk_shell1 1", "gtk_shell1.get_gtk_surface", "gtk_surface1.set_modal"}},
        // As mutter 48: Qt 6.8 tells it through the dialog protocol; nothing here.
        MarkCase{"OffersTheDialogProtocolToo", {{"xdg_wm_base"}, {kGtkShell, 4}, {"xdg_wm_dialog_v1"}}, {}},
        // As kwin and Weston: neither; nothing changes.
        MarkCase{"OffersNeither", {{"xdg_wm_base"}, {"zxdg_decoration_manager_v1"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
