#!/usr/bin/env bash
# Checks the installed game: `check_install.sh CHECK ROOT SOURCE_DIR`, ROOT the install prefix (or, for `package`, a scratch folder).
# SPDX-License-Identifier: MIT
set -euo pipefail
check=$1 root=$2 src=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
# The value of KEY in a desktop entry (its first line "KEY=...").
value() { sed -n "s/^$1=//p" "$2" | head -n 1; }
# Runs a validator; any word from it fails the check, hints included.
quietly_valid() {
  local said
  said=$("$@" 2>&1) || fail "$* failed: $said"
  [ -z "$said" ] || fail "$* said: $said"
}

# The desktop entry at ENTRY names PREFIX's executable in BIN and its background folder.
entry_points_into() {
  local entry=$1 prefix=$2 bin=$3
  [ -f "$entry" ] || fail "no desktop entry at $entry"
  [ "$(value Exec "$entry")" = "$prefix/$bin/tappomat" ] || fail "Exec= is not $prefix/$bin/tappomat"
  [ "$(value TryExec "$entry")" = "$prefix/$bin/tappomat" ] || fail "TryExec= is not $prefix/$bin/tappomat"
  [ "$(value Path "$entry")" = "$prefix/share/tappomat" ] || fail "Path= is not $prefix/share/tappomat"
  [ "$(value Name "$entry")" = Tappomat ] || fail "Name= is not Tappomat"
  [ "$(value Icon "$entry")" = tappomat ] || fail "Icon= is not tappomat"
  [ "$(value Categories "$entry")" = "Game;ActionGame;" ] || fail "Categories= is not Game;ActionGame;"
}

# Every icon drawn in res/ is in PREFIX's hicolor theme at its size.
icons_installed_under() {
  local prefix=$1 icon size installed
  for icon in "$src"/res/MAINICON-*.png; do
    [ -e "$icon" ] || continue
    size=${icon##*-}
    size=${size%.png}
    installed=$prefix/share/icons/hicolor/${size}x${size}/apps/tappomat.png
    cmp -s "$icon" "$installed" || fail "$icon is not installed as $installed"
    [ "$(identify -format '%wx%h' "$installed")" = "${size}x${size}" ] || fail "$installed is not ${size}x${size}"
  done
}

entry=$root/share/applications/tappomat.desktop
case $check in
  layout)
    [ -x "$root/bin/tappomat" ] || fail "no executable in $root/bin"
    [ ! -e "$root/games" ] || fail "a plain install made $root/games"
    entry_points_into "$entry" "$root" bin
    gzip -t "$root/share/man/man6/tappomat.6.gz" || fail "no manual page in share/man/man6"
    cmp -s "$root/share/tappomat/back.bmp" "$src/data/back.bmp" || fail "the sample background is not in share/tappomat"
    compgen -G "$root/share/metainfo/*.metainfo.xml" >/dev/null || fail "no AppStream file in share/metainfo"
    ;;
  desktop-entry)
    quietly_valid desktop-file-validate "$entry"
    ;;
  metainfo)
    for file in "$root"/share/metainfo/*.metainfo.xml; do
      appstreamcli validate --no-net "$file" >/dev/null || fail "$(appstreamcli validate --no-net "$file" 2>&1)"
    done
    # The AppStream file, its desktop entry and its icon belong together.
    appstreamcli validate-tree --no-net "$root" >/dev/null || fail "$(appstreamcli validate-tree --no-net "$root" 2>&1)"
    ;;
  icons)
    [ -f "$src/res/MAINICON-32.png" ] || fail "there is no 32x32 icon in res/"
    icons_installed_under "$root"
    ;;
  package)
    # The Debian package, built as Debian builds it from a copy of the
    # source, its own tests left out (this suite runs them), and checked.
    for tool in dpkg-buildpackage dh lintian blhc; do
      command -v "$tool" >/dev/null || { echo "$tool is not installed: the Debian package wasn't built"; exit 77; }
    done
    rm -rf "$root"
    mkdir -p "$root/tappomat"
    # The source as it stands, without its build folders and history.
    (cd "$src" && find . -mindepth 1 -maxdepth 1 ! -name .git ! -name 'build*' ! -name 'obj-*' -print0 \
       | tar --null -T - -cf -) | tar -C "$root/tappomat" -xf -
    (cd "$root/tappomat" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
       dpkg-buildpackage -us -uc >"$root/build.log" 2>&1) || fail "dpkg-buildpackage failed: $(tail -n 40 "$root/build.log")"
    deb=$(compgen -G "$root/tappomat_*.deb") || fail "dpkg-buildpackage made no package"
    dpkg-deb -x "$deb" "$root/tree"
    [ -x "$root/tree/usr/games/tappomat" ] || fail "no executable in the package's usr/games"
    [ ! -e "$root/tree/usr/bin" ] || fail "the package has a usr/bin: $(ls "$root/tree/usr/bin")"
    entry_points_into "$root/tree/usr/share/applications/tappomat.desktop" /usr games
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package's section is not games"
    for doc in copyright changelog.gz; do
      [ -f "$root/tree/usr/share/doc/tappomat/$doc" ] || fail "no $doc in the package's usr/share/doc/tappomat"
    done
    gzip -t "$root/tree/usr/share/man/man6/tappomat.6.gz" || fail "no manual page in the package"
    cmp -s "$root/tree/usr/share/tappomat/back.bmp" "$src/data/back.bmp" || fail "no sample background in the package"
    compgen -G "$root/tree/usr/share/metainfo/*.metainfo.xml" >/dev/null || fail "no AppStream file in the package"
    icons_installed_under "$root/tree/usr"
    dpkg-deb -f "$deb" Depends | grep -q qt6-qpa-plugins || fail "the package doesn't depend on the Qt platform plugins"
    # The game loads libcanberra itself, once its window is up: dpkg-shlibdeps can't see it.
    dpkg-deb -f "$deb" Depends | grep -q libcanberra0 || fail "the package doesn't depend on libcanberra"
    # Where there is no X11 session (GNOME 50), without Qt's Wayland plugin the game would run through XWayland.
    dpkg-deb -f "$deb" Recommends | grep -q qt6-wayland || fail "the package doesn't recommend Qt's Wayland plugin"
    # The source package and the binary ones. As root lintian warns about
    # that first; the tags are what counts, the hardening ones among them.
    said=$(lintian -I --fail-on error,warning "$root"/tappomat_*.changes 2>&1) || fail "lintian: $said"
    tags=$(grep -E '^([EW]: |I: .*hardening)' <<<"$said" || true)
    [ -z "$tags" ] || fail "lintian: $tags"
    # Every compile and link line had Debian's hardening flags.
    said=$(blhc --all "$root/build.log" 2>&1) || fail "blhc: $said"
    ;;
  *)
    fail "no check named $check"
    ;;
esac
