// GNOME's own way of telling its compositor that a box is modal, on one Wayland connection.
// SPDX-License-Identifier: MIT
#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct gtk_shell1;
struct gtk_surface1;

// Mutter 43 centres a box over its parent, and keeps the keyboard with it,
// only once it knows the box is modal, and it learns that only through
// gtk_shell1. A compositor that offers xdg_wm_dialog_v1 as well is told by
// Qt 6.8 and later through that, and is left to Qt here.
//
// Everything goes through an event queue of its own, so the connection's
// owner (Qt) never dispatches an event meant for these objects.
class TGtkShell {
public:
    // Reads what the compositor offers, in one round trip, and binds
    // gtk_shell1 where boxes are marked through it.
    explicit TGtkShell(wl_display* display);
    ~TGtkShell();
    TGtkShell(const TGtkShell&) = delete;
    TGtkShell& operator=(const TGtkShell&) = delete;

    bool MarksBoxes() const { return shell_ != nullptr; }

    // Marks the surface of a top-level window that has a parent modal, before
    // the window is first drawn, so that the compositor places it as a modal
    // box from the start. The mark is returned, to be forgotten once the
    // surface is gone; nullptr where boxes aren't marked here. A surface is
    // marked once in its life: the compositor takes a second mark for a fault.
    gtk_surface1* MarkModal(wl_surface* surface);
    // Version 1, which has set_modal, has no request to end a mark: the
    // compositor keeps its small record of it until the connection ends.
    void Forget(gtk_surface1* mark);

private:
    void DropEvents();

    wl_display* display_;
    wl_event_queue* queue_;
    gtk_shell1* shell_ = nullptr;
};
