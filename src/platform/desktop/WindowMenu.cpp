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
// are read from a pointer of our own, which the compositor tells of each
// press as it tells Qt's. That pointer hangs on a seat object of our own, on
// Qt's connection: Qt's seat may have no pointer yet when the window is made
// (a compositor may add it a moment later), and only a seat of our own tells
// us when it comes.
#include "WindowMenu.h"

#include <algorithm>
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
// The seat's version asked for: the first with a release request for its
// pointer; every later event of the pointer goes to a dispatcher that reads
// only the button.
constexpr uint32_t kSeatVersion = 3;

// The presses on Qt's connection, for as long as it lasts.
TButtonPresses* qtConnectionPresses = nullptr;

QPlatformNativeInterface* WaylandNative()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

} // namespace

TButtonPresses::TButtonPresses(wl_display& display) : registry_(wl_display_get_registry(&display))
{
    static constexpr wl_registry_listener kListener = {Global, GlobalRemoved};
    wl_registry_add_listener(registry_, &kListener, this);
}

TButtonPresses::~TButtonPresses()
{
    ForgetSeat();
    wl_registry_destroy(registry_);
}

void TButtonPresses::Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* self = static_cast<TButtonPresses*>(data);
    if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0)
        return;
    self->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    self->seatName_ = name;
    static constexpr wl_seat_listener kListener = {Capabilities, Name};
    wl_seat_add_listener(self->seat_, &kListener, self);
}

void TButtonPresses::GlobalRemoved(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<TButtonPresses*>(data);
    if (self->seat_ && name == self->seatName_)
        self->ForgetSeat();
}

void TButtonPresses::Capabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* self = static_cast<TButtonPresses*>(data);
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (hasPointer && !self->pointer_) {
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_proxy_add_dispatcher(reinterpret_cast<wl_proxy*>(self->pointer_), PointerEvent, self, nullptr);
    } else if (!hasPointer) {
        self->ForgetPointer();
    }
}

void TButtonPresses::Name(void*, wl_seat*, const char*) {}

// Every event of the pointer comes here, whatever the pointer's version: only
// a press is looked at.
int TButtonPresses::PointerEvent(const void* self, void*, uint32_t opcode, const wl_message*, wl_argument* args)
{
    if (opcode == kButtonEvent && args[3].u == WL_POINTER_BUTTON_STATE_PRESSED)
        const_cast<TButtonPresses*>(static_cast<const TButtonPresses*>(self))->latest_ = args[0].u;
    return 0;
}

void TButtonPresses::ForgetPointer()
{
    if (!pointer_)
        return;
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(pointer_)) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer_);
    else
        wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
}

void TButtonPresses::ForgetSeat()
{
    ForgetPointer();
    if (seat_)
        wl_seat_destroy(std::exchange(seat_, nullptr));
    seatName_ = 0;
}

void NoteButtonPresses()
{
    static bool noting = false;
    if (std::exchange(noting, true))
        return;
    QPlatformNativeInterface* native = WaylandNative();
    if (!native)
        return;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    // Kept for as long as the connection, which Qt ends only as the program does.
    if (display)
        qtConnectionPresses = new TButtonPresses(*display);
}

bool AskForWindowMenu(QWindow& window, QPointF at)
{
    QPlatformNativeInterface* native = WaylandNative();
    QPlatformWindow* platformWindow = window.handle();
    const uint32_t serial = qtConnectionPresses ? qtConnectionPresses->Latest() : 0;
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
