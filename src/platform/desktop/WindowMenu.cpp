// Asks the Wayland compositor for its window menu, on the toplevel and the seat of Qt's own connection.
// SPDX-License-Identifier: MIT
//
// Qt has no call for the window menu. Its Wayland plugin does hand out, by
// name, the objects the request needs, through the platform's native
// interface; that interface and the platform window's scale are the only
// private parts of Qt used here, both of the same shape from Qt 6.4 to 6.11.
// Each object is checked before it is used, so a plugin that names none of
// them leaves the menu out and nothing else.
//
// The request carries the serial of the press it answers. Qt keeps only the
// serial of the seat's latest event of any kind, which is the release's by
// the time a quick click's press reaches the widget; so the presses' serials
// are read from a pointer of our own on Qt's seat, which the compositor tells
// of each press as it tells Qt's.
#include "WindowMenu.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

namespace {

// xdg_toplevel's requests, in the order xdg-shell lists them: destroy,
// set_parent, set_title, set_app_id, then show_window_menu(seat, serial, x, y),
// there since the interface's first version.
constexpr uint32_t kShowWindowMenu = 4;
constexpr char kToplevelInterface[] = "xdg_toplevel";
// wl_pointer's fourth event, button(serial, time, button, state).
constexpr uint32_t kButtonEvent = 3;

std::atomic<uint32_t> lastPress{0};

QPlatformNativeInterface* WaylandNative()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

// Every event of the pointer comes here, whatever the pointer's version: only
// a press is looked at.
int PointerEvent(const void*, void*, uint32_t opcode, const wl_message*, wl_argument* args)
{
    if (opcode == kButtonEvent && args[3].u == WL_POINTER_BUTTON_STATE_PRESSED)
        lastPress = args[0].u;
    return 0;
}

} // namespace

void NoteButtonPresses()
{
    static bool noting = false;
    if (std::exchange(noting, true))
        return;
    QPlatformNativeInterface* native = WaylandNative();
    if (!native)
        return;
    auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    // A seat without a pointer may not be asked for one.
    if (!seat || !native->nativeResourceForIntegration("wl_pointer"))
        return;
    // Kept for as long as the connection: it is only ever read.
    wl_pointer* pointer = wl_seat_get_pointer(seat);
    wl_proxy_add_dispatcher(reinterpret_cast<wl_proxy*>(pointer), PointerEvent, nullptr, nullptr);
}

bool AskForWindowMenu(QWindow& window, QPointF at)
{
    QPlatformNativeInterface* native = WaylandNative();
    QPlatformWindow* platformWindow = window.handle();
    const uint32_t serial = lastPress;
    if (!native || !platformWindow || !serial)
        return false;
    auto* toplevel = static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_toplevel", &window));
    auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!toplevel || !seat || !display || std::strcmp(wl_proxy_get_class(toplevel), kToplevelInterface) != 0)
        return false;
    // The compositor counts in the surface's units, QT_SCALE_FACTOR of them
    // to each of the window's.
    const qreal platformRatio = platformWindow->devicePixelRatio();
    const qreal toSurface = platformRatio > 0 ? window.devicePixelRatio() / platformRatio : 1;
    const auto x = static_cast<int32_t>(std::lround(at.x() * toSurface));
    const auto y = static_cast<int32_t>(std::lround(at.y() * toSurface));
    wl_proxy_marshal_flags(toplevel, kShowWindowMenu, nullptr, wl_proxy_get_version(toplevel), 0, seat, serial, x, y);
    // Qt sends what it has queued only as its own events come in.
    wl_display_flush(display);
    return true;
}
