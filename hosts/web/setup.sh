#!/usr/bin/env bash
# Setup of the browser build, after tools/bootstrap.sh has built build/ (whose asset pack the
# page ships): installs emscripten, chromium and npm where missing, builds the libraries with
# emcc (build-deps.sh, cached), installs the test driver and the closure compiler from npm (package-lock.json) and
# builds the site into build-web/site/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
WEB="${WEB_BUILD_DIR:-$ROOT/build-web}"
WEB_PACKAGES=(emscripten chromium dpkg-dev nodejs)

missing=()
for p in "${WEB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's npm, unless the installed nodejs brings its own.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "web setup: installing ${missing[*]}" >&2
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=1200 update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=1200 install -y -qq \
        --no-install-recommends "${missing[@]}" >&2
fi

DEPS="$WEB/deps" "$ROOT/hosts/web/build-deps.sh"

# puppeteer-core drives the system's chromium; it downloads no browser.
node_dir="$WEB/node"
if ! cmp -s "$ROOT/hosts/web/tests/package-lock.json" "$node_dir/package-lock.json" 2>/dev/null \
   || [ ! -d "$node_dir/node_modules" ]; then
    echo "web setup: installing the browser test driver and the closure compiler from npm" >&2
    mkdir -p "$node_dir"
    cp "$ROOT/hosts/web/tests/package.json" "$ROOT/hosts/web/tests/package-lock.json" "$node_dir/"
    (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
fi

export NODE_PATH=/usr/share/nodejs  # emcc's optimiser needs Debian's acorn
log="$WEB/build.log"
{
    if [ ! -f "$WEB/CMakeCache.txt" ]; then
        echo "web setup: configuring $WEB" >&2
        # The web preset (CMakePresets.json); the folders follow WEB_BUILD_DIR and BUILD_DIR.
        cmake -S "$ROOT" --preset web -B "$WEB" \
            -DCMAKE_PREFIX_PATH="$WEB/deps/prefix" -DCMAKE_FIND_ROOT_PATH="$WEB/deps/prefix" \
            -DSHAPE_WEB_ASSETS="$BUILD_DIR/assets"
    fi
    cmake --build "$WEB" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
} > "$log" 2>&1 || {
    tail -n 60 "$log" >&2
    echo "web setup: the browser build failed; the whole log is $log" >&2
    exit 1
}
