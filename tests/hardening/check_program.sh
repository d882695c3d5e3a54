#!/usr/bin/env bash
# Checks that a built program is hardened as its flags promise: check_program.sh PROGRAM.
# SPDX-License-Identifier: MIT
set -euo pipefail
program=$1
fail() { echo "FAIL: $program: $*" >&2; exit 1; }

header=$(readelf -hW "$program")
dynamic=$(readelf -dW "$program")
segments=$(readelf -lW "$program")
symbols=$(readelf --dyn-syms -W "$program")

grep -q 'Type: *DYN' <<<"$header" && grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "not a position-independent executable"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no read-only relocations (GNU_RELRO)"
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW|\(BIND_NOW\)' <<<"$dynamic" || fail "symbols are not bound at start-up (BIND_NOW)"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector (__stack_chk_fail)"
echo "ok: PIE, RELRO, BIND_NOW and the stack protector"
