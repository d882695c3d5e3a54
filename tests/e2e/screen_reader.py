#!/usr/bin/python3
# Reads the game's windows through AT-SPI, as a screen reader does: `screen_reader.py enable|window|targets|score|dialog TITLE`.
# SPDX-License-Identifier: MIT
#
#   enable        turns accessibility on for the session, as a screen reader does when it starts
#   window        prints "x y width height" of the main window, as it says it lies on the screen
#   targets       prints "x y" for the centre of each target that is up, on the screen, largest first
#   score         prints the score label's text
#   dialog TITLE  prints the text of the game's dialog with that title
#
# Whatever it can't find it reports on stderr, with exit code 1.
import sys

from gi.repository import Gio, GLib

APP = "tappomat"


def enable():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def game():
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            return app, pyatspi
    raise LookupError(f"no application named {APP} on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def showing(node, pyatspi):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main_window(app):
    for window in app:
        if window is not None and window.name.startswith("Tappomat"):
            return window
    raise LookupError("the game has no main window on the accessibility bus")


def window():
    app, pyatspi = game()
    box = main_window(app).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(box.x, box.y, box.width, box.height)


def targets():
    app, pyatspi = game()
    found = []
    for node in walk(main_window(app)):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "PUSH!!" and showing(node, pyatspi):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            found.append((box.width, box.x + box.width // 2, box.y + box.height // 2))
    for _, x, y in sorted(found, reverse=True):
        print(x, y)


def score():
    app, pyatspi = game()
    for node in walk(main_window(app)):
        if node.getRole() == pyatspi.ROLE_LABEL and node.name.startswith("Score ="):
            print(node.name)
            return
    raise LookupError("no score label")


def dialog(title):
    app, pyatspi = game()
    for window in app:
        if window is None or window.name != title:
            continue
        texts = [node.name for node in walk(window)
                 if node.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC) and node.name]
        if texts:
            print("\n".join(texts))
            return
    raise LookupError(f"no dialog titled {title} with a text")


if __name__ == "__main__":
    commands = {"enable": enable, "window": window, "targets": targets, "score": score, "dialog": dialog}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit("usage: screen_reader.py enable|window|targets|score|dialog TITLE")
    try:
        commands[sys.argv[1]](*sys.argv[2:])
    except (LookupError, GLib.Error) as error:
        print(f"screen_reader.py: {error}", file=sys.stderr)
        sys.exit(1)
