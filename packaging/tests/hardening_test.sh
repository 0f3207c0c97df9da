#!/usr/bin/env bash
# The release binaries carry what Debian's hardening flags give (cmake/Hardening.cmake):
#   hardening_test.sh EXECUTABLE… -- SHARED_LIBRARY…
# every one: relocations read-only (RELRO) and bound at start (BIND_NOW), the stack
# protector, fortified C library calls; executables are position-independent (PIE).
set -euo pipefail

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

kind=executable
for file in "$@"; do
    if [ "$file" = "--" ]; then
        kind=library
        continue
    fi
    name=$(basename "$file")
    before=$status
    dynamic=$(readelf -dW "$file")
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$name: not bound at start (-z now)"
    readelf -lW "$file" | grep -q GNU_RELRO || fail "$name: no read-only relocations (-z relro)"
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$name: no stack protector (-fstack-protector-strong)"
    grep -Eq ' __[a-z_]+_chk(@| |$)' <<<"$symbols" || fail "$name: no fortified calls (-D_FORTIFY_SOURCE=2)"
    if [ "$kind" = executable ]; then
        readelf -hW "$file" | grep -Eq 'Type: +DYN' && grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" ||
            fail "$name: not a position-independent executable"
    fi
    [ $status -ne $before ] || echo "$name: hardened"
done
exit $status
