#!/usr/bin/env bash
# Shared setup for ./play, ./test and ./bench: install what is missing, then
# configure and build incrementally into build/ (or $BUILD_DIR).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake g++ pkg-config libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev
          libegl-mesa0 libgl1-mesa-dri libpng-dev libpugixml-dev nlohmann-json3-dev
          libcairo2-dev libmp3lame-dev libespeak-ng-dev espeak-ng-data fonts-dejavu-core googletest libgtest-dev libgmock-dev
          libbenchmark-dev openjdk-17-jdk-headless
          # the window's tests and ./bench run it on a virtual X server and click in it
          xvfb xdotool
          # making the Debian package and checking it
          dpkg-dev file desktop-file-utils appstream lintian
          ${EXTRA_PACKAGES:-})

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "setup: installing ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # Several builds may set up at once: wait for another's apt instead of failing.
    local wait=(-o DPkg::Lock::Timeout=1200)
    $sudo apt-get "${wait[@]}" update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
}

configure_and_build() {
    local jobs
    jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
    mkdir -p "$BUILD_DIR"
    local log="$BUILD_DIR/build.log"
    # The build talks only when it fails; the whole log stays in build.log.
    {
        if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
            echo "setup: configuring $BUILD_DIR" >&2
            # CMakePresets.json: default (build/) or sanitize (build-asan/); BUILD_DIR may move it.
            cmake -S "$ROOT" --preset "${PRESET:-default}" -B "$BUILD_DIR" ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE="$BUILD_TYPE"} ${CMAKE_ARGS:-}
        fi
        # BUILD_TARGETS: build only these (the fuzz build needs just its own targets).
        cmake --build "$BUILD_DIR" -j "$jobs" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
    } > "$log" 2>&1 || {
        tail -n 60 "$log" >&2
        echo "setup: the build failed; the whole log is $log" >&2
        return 1
    }
}

install_missing
configure_and_build
