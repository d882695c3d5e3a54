// The X server as the pacing benchmark sees it: windows mapped, drawing reported by DAMAGE, input typed through XTEST.
// SPDX-License-Identifier: MIT
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace pacing {

inline constexpr xcb_keysym_t kKeysymAltL = 0xffe9;
inline constexpr xcb_button_t kLeftButton = 1;
// How long a player holds a click down. A button acts on the release, and a
// click held this long has its pressed look drawn before the release comes.
inline constexpr int kClickHoldMs = 60;

template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
inline TReply<T> Own(T* reply)
{
    return TReply<T>(reply, &std::free);
}

// Waits up to `ms` for the connection's next event, then hands `onEvent`
// each event that has come, by type; false when none came in time.
template <class OnEvent>
bool HandleEvents(xcb_connection_t* conn, int ms, OnEvent onEvent)
{
    pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
    xcb_generic_event_t* event = xcb_poll_for_event(conn);
    if (!event) {
        if (poll(&fd, 1, ms) <= 0)
            return false;
        event = xcb_poll_for_event(conn);
    }
    for (; event; event = xcb_poll_for_event(conn)) {
        onEvent(event->response_type & ~0x80, event);
        std::free(event);
    }
    return true;
}

class TDisplay {
public:
    // Reports drawing on `watched`, in its own coordinates; by default on
    // the whole screen, with the top-level windows as they are mapped. A
    // connection that only types reports nothing: nobody reads its events.
    explicit TDisplay(xcb_window_t watched = XCB_NONE, bool reportDrawing = true)
    {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        Own(xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        // Damage on the root window reports drawing anywhere on the screen.
        const xcb_damage_damage_t drawn = xcb_generate_id(conn_);
        if (reportDrawing)
            xcb_damage_create(conn_, drawn, watched ? watched : root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        if (reportDrawing && !watched) {
            const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        }
        pidAtom_ = Atom("_NET_WM_PID");
        xcb_flush(conn_);
        ok_ = true;
    }
    ~TDisplay()
    {
        if (conn_)
            xcb_disconnect(conn_);
    }
    bool ok() const { return ok_; }

    // The program's window, once mapped, and where it is on the screen.
    struct TWindow {
        xcb_window_t id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        bool Covers(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    };

    // Waits up to `ms` for the next event; calls `onMap` for top-level maps
    // and `onDamage` for drawn rectangles (in screen coordinates).
    template <class Map, class Damage>
    bool Pump(int ms, Map onMap, Damage onDamage)
    {
        return HandleEvents(conn_, ms, [&](int type, xcb_generic_event_t* event) {
            if (type == XCB_MAP_NOTIFY)
                onMap(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            else if (type == damageEvent_) {
                const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                onDamage(d->area.x, d->area.y, d->area.width, d->area.height);
            }
        });
    }

    // What Pump's `onMap` is for a process just spawned: it keeps in
    // `window` the first top-level window mapped with the process's id, and
    // where it is.
    auto WindowOf(pid_t pid, TWindow& window)
    {
        return [this, pid, &window](xcb_window_t mapped) {
            if (window.id == 0 && PidOf(mapped) == std::uint32_t(pid))
                window = Geometry(mapped);
        };
    }

    std::uint32_t PidOf(xcb_window_t window)
    {
        auto reply = Own(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    TWindow Geometry(xcb_window_t window)
    {
        TWindow w;
        w.id = window;
        auto g = Own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr));
        if (g) {
            w.x = g->x;
            w.y = g->y;
            w.width = g->width;
            w.height = g->height;
        }
        return w;
    }

    // Alt+key, typed into `window` as a real keyboard would.
    void AltKey(xcb_window_t window, xcb_keysym_t key)
    {
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        const xcb_keycode_t alt = Keycode(kKeysymAltL), code = Keycode(key);
        for (auto [type, keycode] : {std::pair{XCB_KEY_PRESS, alt}, {XCB_KEY_PRESS, code}, {XCB_KEY_RELEASE, code},
                                     {XCB_KEY_RELEASE, alt}})
            xcb_test_fake_input(conn_, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
    }

    // What a window manager sends when the user clicks a window's close
    // button: the WM_DELETE_WINDOW message of the window's WM_PROTOCOLS.
    void CloseButton(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("WM_PROTOCOLS");
        message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(conn_);
    }

    // A left click at (x, y) on the screen, as a real mouse would make it.
    void Click(int x, int y)
    {
        Press(x, y);
        Release();
    }

    // The pointer moved to the screen's bottom right corner, no button down.
    void ParkPointer()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            std::int16_t(screen->width_in_pixels - 1), std::int16_t(screen->height_in_pixels - 1), 0);
        xcb_flush(conn_);
    }

    // The left button pressed at (x, y) on the screen, the pointer moved there first.
    void Press(int x, int y)
    {
        xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(x), std::int16_t(y), 0);
        xcb_test_fake_input(conn_, XCB_BUTTON_PRESS, kLeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
    }

    void Release()
    {
        xcb_test_fake_input(conn_, XCB_BUTTON_RELEASE, kLeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto reply = Own(xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_keycode_t Keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = Own(xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count * map->keysyms_per_keycode; ++i)
            if (syms[i] == keysym)
                return xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
        return 0;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    int damageEvent_ = -1;
    xcb_atom_t pidAtom_ = XCB_NONE;
    bool ok_ = false;
};

} // namespace pacing
