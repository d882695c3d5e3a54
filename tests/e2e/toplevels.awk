# Reads a client's Wayland protocol log (WAYLAND_DEBUG=1) and prints one line per toplevel it made, in order:
#   NUMBER PARENT SHOWN ALIVE SIZE TITLE
# NUMBER counts the toplevels from 1; PARENT is the number of the toplevel its
# last set_parent named (0 for none); SHOWN is 1 once the compositor has
# answered a frame callback of its surface, that is, drawn it; ALIVE is 0 once
# the toplevel is destroyed; SIZE is its last window geometry, WIDTHxHEIGHT
# ("-" before one is set). Object ids are taken back and reused by the client,
# so each is followed from its creation to its destruction.
# SPDX-License-Identifier: MIT
{
  # "[time] {queue} discarded  -> interface@id.message(arguments)", the parts before the message being optional;
  # newer libwayland writes interface#id
  if (!match($0, /[A-Za-z_0-9]+[@#][0-9]+\.[A-Za-z_0-9]+\(/))
    next
  request = index(substr($0, 1, RSTART), "->") > 0
  head = substr($0, RSTART, RLENGTH - 1)
  args = substr($0, RSTART + RLENGTH)
  sub(/\)$/, "", args)
  dot = index(head, ".")
  object = substr(head, 1, dot - 1)
  message = substr(head, dot + 1)
  new_id = args
  sub(/^new id /, "", new_id)
  sub(/,.*/, "", new_id)

  if (!request) {
    if (message == "done" && (object in drawing)) {
      shown[drawing[object]] = 1
      delete drawing[object]
    }
  } else if (message == "get_xdg_surface") {
    split(args, part, ", ")
    surface_of[new_id] = part[2]
  } else if (message == "get_toplevel") {
    count++
    life[new_id] = count
    of_xdg_surface[object] = count
    of_surface[surface_of[object]] = count
    parent[count] = 0
    shown[count] = 0
    alive[count] = 1
    size[count] = "-"
  } else if (message == "set_parent" && (object in life)) {
    parent[life[object]] = (args in life) ? life[args] : 0
  } else if (message == "set_title" && (object in life)) {
    sub(/^"/, "", args)
    sub(/"$/, "", args)
    title[life[object]] = args
  } else if (message == "set_window_geometry" && (object in of_xdg_surface)) {
    split(args, part, ", ")
    size[of_xdg_surface[object]] = part[3] "x" part[4]
  } else if (message == "frame" && (object in of_surface)) {
    drawing[new_id] = of_surface[object]
  } else if (message == "destroy") {
    if (object in life) {
      alive[life[object]] = 0
      delete life[object]
    }
    delete of_xdg_surface[object]
    delete of_surface[object]
  }
}
END {
  for (i = 1; i <= count; i++)
    print i, parent[i], shown[i], alive[i], size[i], title[i]
}
