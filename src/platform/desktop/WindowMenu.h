// The compositor's window menu, asked for from a title bar the window draws itself.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <QPointF>

class QWindow;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_pointer;

// From now on, notes the serial of each press of the pointer's buttons, which
// the request for the menu must carry. Once, before a window whose title bar
// asks for the menu is shown; again, it does nothing.
void NoteButtonPresses();

// Asks the Wayland compositor to open its window menu for `window` at `at`
// (in the window's own units), as the answer to the pointer press Qt has just
// delivered: the compositor opens it only for the serial of a press that is
// still held. False where there is no such request to make: not on Wayland,
// a window without an xdg-shell toplevel, or no press noted.
bool AskForWindowMenu(QWindow& window, QPointF at);

// The serial of each press of the pointer's buttons, as the compositor tells
// it on a connection: on the first seat it offers, whenever that seat has a
// pointer. A seat may gain its pointer only after the program has started,
// and lose it and gain it again; each time, a pointer is made at once, as the
// compositor tells of it, so that no press on the new one is missed. What the
// compositor says comes in as the connection's default queue is dispatched.
class TButtonPresses {
public:
    explicit TButtonPresses(wl_display& display);
    ~TButtonPresses();
    TButtonPresses(const TButtonPresses&) = delete;
    TButtonPresses& operator=(const TButtonPresses&) = delete;

    // The latest press's serial, or 0 before the first.
    uint32_t Latest() const { return latest_; }

private:
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, uint32_t name);
    static void Capabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void Name(void* data, wl_seat* seat, const char* name);
    static int PointerEvent(const void* self, void* target, uint32_t opcode, const struct wl_message* message,
                            union wl_argument* args);
    void ForgetPointer();
    void ForgetSeat();

    wl_registry* registry_;
    wl_seat* seat_ = nullptr;
    uint32_t seatName_ = 0;
    wl_pointer* pointer_ = nullptr;
    uint32_t latest_ = 0;
};
