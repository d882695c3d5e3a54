#!/usr/bin/env bash
# Installs the Debian packages Tappomat needs: `setup.sh play` to build and play, `setup.sh build` to build everything, `setup.sh test` to also test.
# SPDX-License-Identifier: MIT
# Works on Debian 12, 13 and testing; a no-op once the packages are there.
# With --no-update it takes apt's package lists as they are, fresh from an
# earlier run of its own; with --missing it only lists what it would install.
set -euo pipefail

usage() { echo "usage: setup.sh [play|build|test] [--no-update|--missing]" >&2; exit 2; }
mode=${1:-play} option=${2:-}
case $mode in play | build | test) ;; *) usage ;; esac
case $option in "" | --no-update | --missing) ;; *) usage ;; esac

packages=(
  # build and play (Qt's private headers for its platform's native interface, through which the boxes and the
  # title bar reach the compositor; wayland-scanner for the protocol the boxes speak there)
  g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins libwayland-dev
  libwayland-bin
  fonts-ipafont-gothic libcanberra-dev libcanberra-pulse sound-theme-freedesktop
)
if [ "$mode" != play ]; then
  packages+=(
    # tests, benchmarks, the fuzzer and the sanitizers (clang's runtime is named after its version)
    libgtest-dev libbenchmark-dev clang
    # the pacing benchmark watches the X server: drawing (DAMAGE) and typed keys (XTEST)
    libxcb-damage0-dev libxcb-xtest0-dev
    # the check that the pictures match their text maps
    python3
  )
fi
if [ "$mode" = test ]; then
  packages+=(
    # the start-up figures in docs/performance.md count instructions with callgrind
    valgrind
    # the real program under a headless display, with a window manager, a sound server, a session bus
    # and the accessibility bus through which the tests read the window as a screen reader does
    xvfb xauth xdotool x11-utils x11-apps openbox imagemagick pulseaudio pulseaudio-utils
    dbus-daemon at-spi2-core python3-pyatspi procps
    # the title bar's rows measure titles in a wide, a narrow and a missing face
    fonts-dejavu-core fonts-dejavu-extra
    # and on Wayland: GNOME's, KDE's (with its window frames) and Weston's compositors, and Qt's plugin for Wayland
    mutter kwin-wayland kwin-style-breeze weston qt6-wayland
    # checks of the desktop entry and the AppStream file, and the Debian package: its build (which asks for
    # build-essential), lintian, blhc
    desktop-file-utils appstream build-essential dpkg-dev debhelper lintian blhc
  )
fi

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  cat >&2 <<'EOF'
This system has no apt, so nothing was installed. To build and play, install:
  - CMake, make, pkg-config and a C++20 compiler (g++ 12 or later, or clang)
  - the Qt 6 Widgets development files, with the X11 (xcb) platform plugin
  - libcanberra's development files, with its PulseAudio backend, and the freedesktop sound theme
  - Qt 6's private GUI headers (for its platform's native interface)
  - libwayland-client's development files, and wayland-scanner
  - a Japanese Gothic font (IPA P Gothic, or Noto Sans CJK JP)
To run the tests, also: GoogleTest, Google Benchmark, xcb-damage and xcb-xtest development files, clang with
its sanitizer runtime, Python 3, Xvfb, xdotool, xprop, openbox, ImageMagick, PulseAudio, dbus-daemon, AT-SPI
with its Python bindings, mutter (mutter 50 with its development kit, PipeWire and WirePlumber), kwin for
Wayland with its breeze frames, Weston, Qt's Wayland plugin, desktop-file-utils, appstream, build-essential,
dpkg-dev, debhelper, lintian and blhc.
EOF
  exit 1
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The sanitizers' runtime for the clang this release has: libclang-rt-<major>-dev.
clang_runtime() {
  local version
  version=$(dpkg-query -W -f='${Version}' clang 2>/dev/null) \
    || version=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)
  version=${version#*:} # the epoch
  [ -n "$version" ] && echo "libclang-rt-${version%%.*}-dev"
}

# mutter 50 has no nested mode: the tests run it in its development kit (mutter-dev-bin), which shows its
# output through PipeWire, with WirePlumber. Where the release has the kit, it and they are installed too.
devkit() {
  [ "$mode" = test ] && apt-cache show --no-all-versions mutter-dev-bin >/dev/null 2>&1 &&
    echo mutter-dev-bin pipewire wireplumber
}

missing() {
  local p
  for p in "${packages[@]}" $(devkit) "$@"; do
    installed "$p" || echo "$p"
  done
}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
extra=()
[ "$mode" != play ] && installed clang && extra=("$(clang_runtime)")
mapfile -t todo < <(missing "${extra[@]}")
if [ "$option" = --missing ]; then
  [ ${#todo[@]} -eq 0 ] || echo "${todo[*]}"
  exit 0
fi
[ ${#todo[@]} -eq 0 ] && exit 0

[ "$option" = --no-update ] || "${as_root[@]}" apt-get update
if [ "$mode" != play ] && [ ${#extra[@]} -eq 0 ]; then
  runtime=$(clang_runtime) || { echo "setup.sh: this release has no clang package" >&2; exit 1; }
  mapfile -t todo < <(missing "$runtime")
fi
echo "Installing: ${todo[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${todo[@]}"
