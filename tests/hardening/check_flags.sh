#!/usr/bin/env bash
# Configures a one-file program with the game's hardening, once per case and compiler, and checks its compile and link lines:
#   check_flags.sh PROBE_SOURCE WORK_DIR COMPILER [COMPILER...]
# SPDX-License-Identifier: MIT
set -euo pipefail
probe=$1 work=$2
shift 2
compilers=("$@")

fail() { echo "FAIL: $*" >&2; exit 1; }
x86=0
[[ "$(uname -m)" =~ ^(x86_64|i[3-6]86)$ ]] && x86=1

# One row a case: its name | CXXFLAGS | LDFLAGS | build type | what the compile
# line must hold | must not | what the link line must hold | must not. Each
# item is a shell pattern, matched against the line with a space at either
# end; items are separated by ";".
debian_cxx="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2"
all_ours="* -D_FORTIFY_SOURCE=[23] *;* -fstack-protector-strong *;* -fstack-clash-protection *;* -fPIE *"
cases=(
  "nothing given|||RelWithDebInfo|$all_ours;* -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=[23] *||* -Wl,-z,relro,-z,now *;* -pie *|"
  "a debug build: no fortified calls without the optimiser|||Debug|* -fstack-protector-strong *;* -fPIE *|*_FORTIFY_SOURCE*|* -Wl,-z,relro,-z,now *|"
  "no build type and no -O: no fortified calls|||None|* -fstack-protector-strong *|*_FORTIFY_SOURCE*||"
  "Debian's flags: theirs stay, ours only where they say nothing|$debian_cxx|-Wl,-z,relro -Wl,-z,now|None|* -D_FORTIFY_SOURCE=2 *;* -fstack-clash-protection *|*-U_FORTIFY_SOURCE*;*-D_FORTIFY_SOURCE=3*;*-fstack-protector-strong*-fstack-protector-strong*|* -Wl,-z,relro -Wl,-z,now *|*-z,relro,-z,now*"
  "every feature turned off by the user|-O2 -D_FORTIFY_SOURCE=0 -fno-stack-protector -fno-stack-clash-protection -fcf-protection=none -fno-PIE|-Wl,-z,norelro -Wl,-z,lazy -no-pie|RelWithDebInfo||*-U_FORTIFY_SOURCE*;* -fstack-protector-strong *;* -fstack-clash-protection *;* -fcf-protection *;* -fPIE *||*-z,relro*;*-z,now*;* -pie *"
  "lazy binding asked for: relro alone is ours||-Wl,-z,lazy|RelWithDebInfo|$all_ours||* -Wl,-z,lazy *;* -Wl,-z,relro *|*-z,now*"
)

# check LINE WHAT MUST MUST_NOT: each pattern of MUST matches LINE, none of MUST_NOT does.
check() {
  local line=" $1 " what=$2 pattern
  local -a must must_not
  IFS=';' read -r -a must <<<"$3"
  IFS=';' read -r -a must_not <<<"$4"
  for pattern in "${must[@]}"; do
    # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
    [[ "$line" == $pattern ]] || fail "$case_name ($compiler): the $what line lacks $pattern: $1"
  done
  for pattern in "${must_not[@]}"; do
    # shellcheck disable=SC2053
    [[ "$line" != $pattern ]] || fail "$case_name ($compiler): the $what line has $pattern: $1"
  done
}

rm -rf "$work"
mkdir -p "$work"
for compiler in "${compilers[@]}"; do
  for i in "${!cases[@]}"; do
    IFS='|' read -r case_name cxxflags ldflags type compile_must compile_not link_must link_not <<<"${cases[$i]}"
    dir=$work/$(basename "$compiler")-$i
    # Only this case's flags: none from the environment that runs the tests.
    env -u CFLAGS -u CPPFLAGS -u CXXFLAGS -u LDFLAGS ${cxxflags:+CXXFLAGS="$cxxflags"} ${ldflags:+LDFLAGS="$ldflags"} \
      cmake -S "$probe" -B "$dir" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$dir.log" 2>&1 || fail "$case_name ($compiler): configure failed: $(cat "$dir.log")"
    compile=$(sed -n 's/^ *"command": "\(.*\)",$/\1/p' "$dir/compile_commands.json")
    link=$(cat "$dir/CMakeFiles/probe.dir/link.txt")
    [ -n "$compile" ] || fail "$case_name ($compiler): no compile line in $dir/compile_commands.json"
    # Control-flow protection is for x86 alone.
    cf_must=
    if [ $x86 = 1 ] && [[ "$cxxflags" != *cf-protection* ]]; then cf_must="* -fcf-protection *"; fi
    check "$compile" compile "${compile_must}${cf_must:+;$cf_must}" "$compile_not"
    check "$link" link "$link_must" "$link_not"
    echo "ok: $case_name ($compiler)"
  done
done
