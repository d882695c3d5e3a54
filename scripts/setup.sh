#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Tappomat need; a no-op once they are there.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools
  # tests and benchmarks
  libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox
)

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
