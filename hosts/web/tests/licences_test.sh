#!/usr/bin/env bash
# The browser version ships the licences of what is built into it: the site's copyright.txt is
# packaging/copyright, the page names it, and the licence texts and copyright lines of the
# Debian sources that build-deps.sh fetched are in it word for word (a newer Debian release
# of a library with other terms fails here).
#   licences_test.sh SOURCE_DIR WEB_BUILD_DIR
set -euo pipefail
src=$1 web=$2
unpacked="$web/deps/src/unpacked"
if [ ! -f "$web/site/index.html" ] || [ ! -d "$unpacked" ]; then
    echo "web.licences: skipped, no browser build in $web (hosts/web/setup.sh makes it)"
    exit 77
fi
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

cmp -s "$src/packaging/copyright" "$web/site/copyright.txt" || fail "the site's copyright.txt is not packaging/copyright"
grep -q 'copyright\.txt' "$web/site/index.html" || fail "the page does not name copyright.txt"

# Words only: line breaks, indentation and the format's " ." lines do not count.
flatten() { sed -e 's/^ \.$//' -e 's/^ //' | tr -s '[:space:]' ' '; }
copyright=$(flatten <"$src/packaging/copyright")
contains() {
    local what=$1 text
    text=$(flatten)
    grep -qF -- "$text" <<<"$copyright" || fail "packaging/copyright lacks $what: $(head -c 200 <<<"$text")"
}
one() {
    local found=("$unpacked"/$1)
    [ -f "${found[0]}" ] || { fail "no $1 in $unpacked"; return 1; }
    echo "${found[0]}"
}

if png=$(one 'libpng1.6_*[0-9]/LICENSE'); then contains "libpng's LICENSE" <"$png"; fi
if zlib=$(one 'zlib_*[0-9]/zlib.h'); then
    # The notice in the header's first comment, from the disclaimer to the authors' addresses.
    sed -n '/This software is provided/,/madler@/p' "$zlib" | sed 's/^  //' | contains "zlib's notice"
    sed -n 's/^ *Copyright (C) \([0-9-]*\) \(.*\)$/\1 \2/p' "$zlib" | head -n 1 | contains "zlib's copyright line"
fi
if pugi=$(one 'pugixml_*[0-9]/LICENSE.md'); then
    sed -n '/^Permission is hereby granted/,$p' "$pugi" | contains "pugixml's licence"
    sed -n 's/^Copyright (c) \([0-9-]*\) \(.*\)$/\1 \2/p' "$pugi" | contains "pugixml's copyright line"
fi
[ $status -ne 0 ] || echo "web.licences: ok"
exit $status
