#!/usr/bin/python3
# Reads the game's windows through AT-SPI, as a screen reader does: `screen_reader.py enable|window|targets|score|dialog TITLE|serve`.
# SPDX-License-Identifier: MIT
#
#   enable        turns accessibility on for the session, as a screen reader does when it starts
#   window        prints "x y width height" of the main window, as it says it lies on the screen
#   targets       prints "x y" for the centre of each target that is up, on the screen, largest first
#   score         prints the score label's text
#   dialog TITLE  prints the text of the game's dialog with that title
#   serve         stays up and answers those, one a line on stdin (see serve)
#
# Whatever it can't find it reports on stderr, with exit code 1.
import contextlib
import io
import sys
import traceback

from gi.repository import Gio, GLib

APP = "tappomat"
# Where a command of serve's has found the targets and the score label, the
# readings after it ask only for what changes: whether each target is up,
# and the label's text. An object of the game's stays valid while the game
# runs; a reading that fails on one walks the window again (see serve).
remembered = None


def enable():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


# How long libatspi waits for the game's answer to one question, in ms: it
# waits 0.8 s of its own accord, and past that says "" for a name and
# nothing for a state, as if the game had said so. On a machine loaded many
# times over its cores the game takes longer; the asker bounds each reading.
PATIENCE_MS = 30000


def game():
    import pyatspi
    pyatspi.Atspi.set_timeout(PATIENCE_MS, PATIENCE_MS)
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            return app, pyatspi
    raise LookupError(f"no application named {APP} on the accessibility bus")


def parts():
    """The main window's targets, each where the window holds it, up or down, and its score label; pyatspi."""
    global remembered
    if remembered is None:
        app, pyatspi = game()
        buttons, labels = [], []
        for node in walk(main_window(app)):
            role = node.getRole()
            if role == pyatspi.ROLE_PUSH_BUTTON and node.name == "PUSH!!":
                buttons.append(node)
            elif role == pyatspi.ROLE_LABEL and node.name.startswith("Score ="):
                labels.append(node)
        if not labels:
            raise LookupError("no score label")
        remembered = buttons, labels[0], pyatspi
    return remembered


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
    buttons, _, pyatspi = parts()
    found = []
    for node in [node for node in buttons if showing(node, pyatspi)]:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if box.width > 0:  # else it went down between the two questions
            found.append((box.width, box.x + box.width // 2, box.y + box.height // 2))
    for _, x, y in sorted(found, reverse=True):
        print(x, y)


def score():
    said = parts()[1].name
    # A name that is no score is no reading: the label is that object's.
    if not said.startswith("Score ="):
        raise LookupError(f"the score label reads \"{said}\"")
    print(said)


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


COMMANDS = {"enable": enable, "window": window, "targets": targets, "score": score, "dialog": dialog}


def run(words):
    """Runs one command; its exit code."""
    global remembered
    try:
        COMMANDS[words[0]](*words[1:])
        return 0
    except (LookupError, GLib.Error, TypeError) as error:
        print(f"screen_reader.py: {error}", file=sys.stderr)
        remembered = None
        return 1


def serve():
    """Answers commands until stdin ends. A command is a line "ID<tab>COMMAND<tab>ARG..."; its answer is
    each line it prints as "ID>LINE", then "ID=EXIT_CODE". The ID lets the asker tell a late answer, to a
    reading it gave up waiting for, from the one it waits for. One process for every reading saves a
    Python start and its imports on each, which on a loaded machine take longer than a target stays up.
    Without a main loop libatspi caches nothing, so each reading asks the game afresh."""
    global remembered
    for line in sys.stdin:
        ident, *words = line.rstrip("\n").split("\t")
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            try:
                code = run(words) if words and words[0] in COMMANDS else 2
            except Exception:  # one reading gone wrong leaves the others to answer
                traceback.print_exc()
                remembered = None
                code = 1
        for said in out.getvalue().splitlines():
            print(f"{ident}>{said}")
        print(f"{ident}={code}", flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "serve":
        serve()
    elif len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.exit("usage: screen_reader.py enable|window|targets|score|dialog TITLE|serve")
    else:
        sys.exit(run(sys.argv[1:]))
