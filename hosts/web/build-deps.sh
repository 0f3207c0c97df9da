#!/usr/bin/env bash
# Builds zlib, libpng and pugixml for the browser with emcc, from Debian's own source packages.
# The sources are fetched through a private apt configuration (the system's apt sources stay
# untouched) and everything is cached under DEPS (default build-web/deps): a second run with
# the libraries in place does nothing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DEPS="${DEPS:-$ROOT/build-web/deps}"
PREFIX="$DEPS/prefix"
export NODE_PATH=/usr/share/nodejs  # emcc's optimiser needs Debian's acorn

# The release's point versions: the security archive here carries no source files.
SOURCES=(zlib/bookworm libpng1.6/bookworm pugixml/bookworm)

if [ -f "$PREFIX/.done" ]; then exit 0; fi
mkdir -p "$DEPS"
log="$DEPS/build.log"
: > "$log"

fetch() {
    local apt="$DEPS/apt"
    mkdir -p "$apt/parts" "$apt/lists/partial" "$DEPS/src"
    # The machine's own Debian sources, as source archives.
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$apt/parts/src.sources"
    local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
                -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                -o APT::Sandbox::User=root)
    mkdir -p "$apt/cache/archives/partial"
    if ! ls "$DEPS/src"/*.dsc >/dev/null 2>&1 || [ "$(ls "$DEPS/src"/*.dsc | wc -l)" -lt 3 ]; then
        echo "web setup: fetching Debian sources of ${SOURCES[*]}" >&2
        apt-get "${opts[@]}" update -qq >>"$log" 2>&1
        (cd "$DEPS/src" && apt-get "${opts[@]}" source --download-only "${SOURCES[@]}" >>"$log" 2>&1)
    fi
    # Unpack with Debian's patches applied.
    (mkdir -p "$DEPS/src/unpacked" && cd "$DEPS/src" && for dsc in *.dsc; do
        dir="$(basename "$dsc" .dsc)"
        [ -d "unpacked/$dir" ] || dpkg-source --no-check -x "$dsc" "unpacked/$dir" >>"$log" 2>&1
    done)
}

build() {
    local src="$DEPS/src/unpacked" jobs
    jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
    echo "web setup: building zlib, libpng and pugixml with emcc into $PREFIX" >&2
    rm -rf "$DEPS/work" && mkdir -p "$DEPS/work" "$PREFIX"

    local zsrc=("$src"/zlib_*)
    cp -a "$zsrc" "$DEPS/work/zlib"
    (cd "$DEPS/work/zlib" && emconfigure ./configure --static --prefix="$PREFIX" \
        && emmake make -j"$jobs" libz.a && emmake make install) >>"$log" 2>&1

    local cm=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX"
              -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF)
    local psrc=("$src"/libpng1.6_*)
    emcmake cmake -S "$psrc" -B "$DEPS/work/png" "${cm[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$PREFIX/include" -DM_LIBRARY="" -DSKIP_INSTALL_PROGRAMS=ON >>"$log" 2>&1
    cmake --build "$DEPS/work/png" -j"$jobs" >>"$log" 2>&1
    cmake --install "$DEPS/work/png" >>"$log" 2>&1

    local xsrc=("$src"/pugixml_*)
    emcmake cmake -S "$xsrc" -B "$DEPS/work/pugixml" "${cm[@]}" -DPUGIXML_BUILD_TESTS=OFF >>"$log" 2>&1
    cmake --build "$DEPS/work/pugixml" -j"$jobs" >>"$log" 2>&1
    cmake --install "$DEPS/work/pugixml" >>"$log" 2>&1
    rm -rf "$DEPS/work"
    # nlohmann-json is headers only: the system package's copy serves the browser build too.
    cp -r /usr/include/nlohmann "$PREFIX/include/"
    touch "$PREFIX/.done"
}

{ fetch && build; } || { tail -n 40 "$log" >&2; echo "web setup: building the web libraries failed; see $log" >&2; exit 1; }
