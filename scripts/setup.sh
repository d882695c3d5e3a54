#!/usr/bin/env bash
# Installs the Debian 12 packages Tappomat needs: `setup.sh play` to build and play, `setup.sh test` to also test.
# A no-op once they are there.
set -euo pipefail

packages=(
  # build and play
  g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  fonts-ipafont-gothic libcanberra-dev libcanberra-pulse sound-theme-freedesktop
)
if [ "${1:-play}" = test ]; then
  packages+=(
    # tests, benchmarks, the fuzzer and the sanitizers
    libgtest-dev libbenchmark-dev clang libclang-rt-14-dev valgrind
    # the pacing benchmark watches the X server: drawing (DAMAGE) and typed keys (XTEST)
    libxcb-damage0-dev libxcb-xtest0-dev
    # the real program under a headless display, with a window manager and a sound server
    xvfb xauth xdotool x11-utils x11-apps openbox imagemagick pulseaudio pulseaudio-utils
    # checks of the desktop entry and the AppStream file
    desktop-file-utils appstream
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
