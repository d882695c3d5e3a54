// Asks the Wayland compositor, on a short connection of our own, whether it draws title bars.
// SPDX-License-Identifier: MIT
#include "Desktop.h"

#include <cstring>

#include <QtGlobal>

#include <wayland-client.h>

namespace {

// A compositor that draws frames says so by offering this interface; GNOME's
// doesn't offer it. Qt asks for the compositor's frames through it.
constexpr char kDecorationManager[] = "zxdg_decoration_manager_v1";

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    if (std::strcmp(interface, kDecorationManager) == 0)
        *static_cast<bool*>(data) = true;
}

void GlobalRemoved(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

} // namespace

TFrames AskCompositorForFrames()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return TFrames::Unknown;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return TFrames::Unknown;
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &offered);
    // One round trip: the compositor lists every interface before it answers.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return TFrames::Unknown;
    return offered ? TFrames::Compositor : TFrames::Client;
}
