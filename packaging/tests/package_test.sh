#!/usr/bin/env bash
# Checks of the Debian package, run by ctest after the package_build test made it:
#   package_test.sh contents|validators|relocated|install DEB BUILD_DIR SOURCE_DIR VERSION
# contents: what the package holds and depends on; validators: desktop-file-validate,
# appstreamcli and lintian; relocated: the package unpacked anywhere, and a plain
# cmake --install, both play; install: apt-get install, play, purge (as root only).
set -euo pipefail
mode=$1 deb=$2 build=$3 src=$4 version=$5
app_id=org.shapepuzzle.ShapePuzzle

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
cleanup_steps=("rm -rf '$scratch'")
cleanup() {
    local i
    for ((i = ${#cleanup_steps[@]} - 1; i >= 0; i--)); do eval "${cleanup_steps[i]}" || true; done
}
trap cleanup EXIT

[ -f "$deb" ] || fail "no package at $deb (the package_build test makes it)"

# Runs the committed first visit (Play, level 1 finished, Next, back, back) with program $1
# against a settings file that does not exist yet, and checks the level was stored in it.
play_level_one() {
    local exe=$1 dir
    dir=$(mktemp -d "$scratch/play.XXXXXX")
    env -u SHAPE_PUZZLE_ASSETS "$exe" --script "$src/tests/menus/new_player_path.script" \
        --settings "$dir/progress/settings" >"$dir/out" 2>"$dir/err" || fail "$exe: the play-through failed: $(cat "$dir/err")"
    # A missing or broken picture or sound would warn: the pack must be found whole.
    [ ! -s "$dir/err" ] || fail "$exe wrote to standard error: $(head -n 5 "$dir/err")"
    tail -n 1 "$dir/out" | grep -Eq '"scene":"HelloWorld".*"settings":\{([^}]*,)?"Level1":1[,}]' ||
        fail "$exe: the play-through did not end on the main screen with level 1 stored: $(tail -c 300 "$dir/out")"
    # A second run reads the level back from the file.
    printf 'dump\n' | env -u SHAPE_PUZZLE_ASSETS "$exe" --script - --settings "$dir/progress/settings" >"$dir/again" 2>&1 ||
        fail "$exe: the second run failed"
    grep -Eq '"settings":\{([^}]*,)?"Level1":1[,}]' "$dir/again" || fail "$exe: level 1 was not read back: $(cat "$dir/again")"
}

check_version() {
    local exe=$1 out
    out=$("$exe" --version) || fail "$exe --version failed"
    [ "$out" = "shape-puzzle (Shape Puzzle) $version" ] || fail "$exe --version said \"$out\""
}

case "$mode" in
contents)
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
    # Computed from the programs' libraries: the C library, libpng and SDL at least.
    for lib in libc6 libpng16-16 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libegl1; do
        grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
    done
    if grep -Eiq 'jdk|jre|java|gtest|gmock|googletest|benchmark|cairo|lame' <<<"$depends"; then
        fail "Depends names a build, test or benchmark package: $depends"
    fi

    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort >"$scratch/files"
    # Every file is one of these, so no test, benchmark or other host's file is shipped.
    allowed='^usr/games/shape-puzzle(-window)?$|^usr/share/shape-puzzle/[^/]+\.(png|mp3|wav|plist)$'
    allowed+='|^usr/share/shape-puzzle/voice/[a-z]{2}/[a-z0-9_]+\.mp3$'
    allowed+="|^usr/share/applications/$app_id\\.desktop\$|^usr/share/metainfo/$app_id\\.metainfo\\.xml\$"
    allowed+="|^usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/$app_id\\.png\$"
    allowed+='|^usr/share/man/man6/shape-puzzle(-window)?\.6\.gz$|^usr/share/doc/shape-puzzle/(copyright|changelog\.gz)$'
    if grep -Ev "$allowed" "$scratch/files"; then fail "the package holds the files above, which it should not"; fi
    # The whole asset pack, nothing less.
    (cd "$build/assets" && ls | grep -E '\.(png|mp3|wav|plist)$' | sed 's|^|usr/share/shape-puzzle/|') | sort >"$scratch/pack"
    missing=$(comm -23 "$scratch/pack" "$scratch/files")
    [ -z "$missing" ] || fail "the package lacks asset files: $missing"
    for size in 16 22 24 32 48 64 128 256 512; do
        icon=usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
        grep -qx "$icon" "$scratch/files" || fail "no $size px icon"
    done
    dpkg-deb -x "$deb" "$scratch/root"
    for size in 16 48 256; do
        file "$scratch/root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" | grep -q "PNG image data, $size x $size," ||
            fail "the $size px icon is not a $size × $size PNG"
    done
    # Exactly two programs, stripped, and nothing else executable.
    execs=$(cd "$scratch/root" && find . -type f -perm /111 | sort | tr '\n' ' ')
    [ "$execs" = "./usr/games/shape-puzzle ./usr/games/shape-puzzle-window " ] || fail "executables in the package: $execs"
    for exe in shape-puzzle shape-puzzle-window; do
        file "$scratch/root/usr/games/$exe" | grep -q ', stripped' || fail "$exe is not stripped"
    done
    ;;
validators)
    dpkg-deb -x "$deb" "$scratch/root"
    desktop-file-validate "$scratch/root/usr/share/applications/$app_id.desktop" >"$scratch/desktop" 2>&1 ||
        { cat "$scratch/desktop" >&2; fail "desktop-file-validate"; }
    # Hints (a game that is also for learning sits in two menus) are fine; warnings and errors not.
    if grep -Ev ': hint: ' "$scratch/desktop"; then fail "desktop-file-validate had more than hints"; fi
    appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" ||
        fail "appstreamcli validate"
    # The tree as installed: the listing, its desktop file and icon together.
    appstreamcli validate-tree --no-net "$scratch/root" || fail "appstreamcli validate-tree"
    # A warning kept is overridden with its reason in packaging/; none may be left over. Infos
    # are shown too: the hardening flags (cmake/Hardening.cmake) and the copyright file must
    # leave none of their own.
    status=0
    lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian" 2>&1 || status=$?
    grep -v 'running with root privileges' "$scratch/lintian" || true
    [ "$status" = 0 ] || fail "lintian reported errors or warnings (above)"
    if grep -E '^[A-Z]: [^ ]+: (hardening-|[^ ]*copyright|[^ ]*dep5|[^ ]*license)' "$scratch/lintian"; then
        fail "lintian's hardening or copyright checks reported the infos above"
    fi
    ;;
relocated)
    # Unpacked anywhere, the package finds its own pictures, sounds and window program.
    root="$scratch/unpacked"
    dpkg-deb -x "$deb" "$root"
    exe="$root/usr/games/shape-puzzle"
    check_version "$exe"
    check_version "$root/usr/games/shape-puzzle-window"
    play_level_one "$exe"
    # --assets, then SHAPE_PUZZLE_ASSETS, win over the unpacked pack.
    mkdir "$scratch/empty"
    printf 'frame\n' | env -u SHAPE_PUZZLE_ASSETS "$exe" --script - --assets "$scratch/empty" >/dev/null 2>"$scratch/err"
    grep -q "missing" "$scratch/err" || fail "--assets did not take over: $(head -n 3 "$scratch/err")"
    printf 'frame\n' | SHAPE_PUZZLE_ASSETS="$scratch/empty" "$exe" --script - >/dev/null 2>"$scratch/err"
    grep -q "missing" "$scratch/err" || fail "SHAPE_PUZZLE_ASSETS did not take over: $(head -n 3 "$scratch/err")"
    # The window program beside it answers (it finds no display), and a missing one is looked
    # for beside this copy, not anywhere else.
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" 2>&1 </dev/null) && fail "a windowed run without display succeeded"
    [ "$err" = "shape-puzzle: no display to open a window on; run headless with --script FILE" ] ||
        fail "the unpacked window program did not answer: $err"
    rm "$root/usr/games/shape-puzzle-window"
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" 2>&1 </dev/null) && fail "a run with no window program succeeded"
    grep -qF "cannot start the window program \"$root/usr/games/shape-puzzle-window\"" <<<"$err" ||
        fail "the window program was not looked for beside the unpacked copy: $err"

    # The plain install, at any prefix, lays out bin/ and share/ and plays the same.
    cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "cmake --install"; }
    [ ! -e "$scratch/prefix/games" ] || fail "cmake --install made a games/ folder"
    for f in bin/shape-puzzle bin/shape-puzzle-window share/applications/$app_id.desktop \
        share/metainfo/$app_id.metainfo.xml share/icons/hicolor/128x128/apps/$app_id.png share/shape-puzzle/btnPlay.png; do
        [ -e "$scratch/prefix/$f" ] || fail "cmake --install made no $f"
    done
    check_version "$scratch/prefix/bin/shape-puzzle"
    play_level_one "$scratch/prefix/bin/shape-puzzle"
    ;;
install)
    if [ "$(id -u)" -ne 0 ]; then
        echo "package_install: skipped, installing the package needs root (./test as root runs it)"
        exit 77
    fi
    # Several checkouts may run this at once on one machine: one install at a time.
    lockdir=/run/lock
    [ -d "$lockdir" ] && [ -w "$lockdir" ] || lockdir=/tmp
    exec 9>>"$lockdir/shape-puzzle-package-install.lock"
    echo "package_install: waiting for $lockdir/shape-puzzle-package-install.lock" >&2
    flock 9
    apt_wait=(-o DPkg::Lock::Timeout=1200)
    # apt's download user must read the package: give it a folder of its own.
    chmod 755 "$scratch"
    cp "$deb" "$scratch/"
    local_deb="$scratch/$(basename "$deb")"
    install_package() {
        # --reinstall installs over a copy left by an interrupted run, even of this version.
        DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}" install -y -q --reinstall --no-install-recommends \
            "$local_deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get install"; }
    }
    purge_package() {
        DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}" purge -y -q shape-puzzle >"$scratch/apt.log" 2>&1 ||
            { cat "$scratch/apt.log" >&2; fail "apt-get purge"; }
    }
    # A failed run takes its copy off again; a killed one leaves it to be installed over.
    cleanup_steps+=('[ -z "${installed:-}" ] || DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 purge -y -q shape-puzzle >/dev/null 2>&1')

    installed=1
    install_package
    [ "$(dpkg-query -W -f='${Status} ${Version}' shape-puzzle)" = "install ok installed $version" ] ||
        fail "shape-puzzle $version is not installed"
    check_version /usr/games/shape-puzzle
    play_level_one /usr/games/shape-puzzle
    # The menu entry and the store listing as installed.
    desktop-file-validate "/usr/share/applications/$app_id.desktop" >"$scratch/desktop" 2>&1 ||
        { cat "$scratch/desktop" >&2; fail "desktop-file-validate on the installed menu entry"; }
    appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/appstream" 2>&1 ||
        { cat "$scratch/appstream" >&2; fail "appstreamcli validate on the installed store listing"; }

    # A damaged copy, as an interrupted run may leave, is installed over and whole again.
    rm /usr/share/shape-puzzle/btnPlay.png /usr/games/shape-puzzle-window
    install_package
    [ -f /usr/share/shape-puzzle/btnPlay.png ] && [ -x /usr/games/shape-puzzle-window ] ||
        fail "installing over a damaged copy did not restore its files"
    play_level_one /usr/games/shape-puzzle

    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\.||' >"$scratch/paths"
    purge_package
    installed=
    if dpkg-query -W -f='${Status}' shape-puzzle 2>/dev/null | grep -q 'install ok'; then fail "still installed after purge"; fi
    # No file of the package is left, nor a folder only it had.
    while read -r path; do
        case "$path" in
        /usr/share/shape-puzzle/ | /usr/share/doc/shape-puzzle/) if [ -e "$path" ]; then fail "purge left $path"; fi ;;
        */) ;;
        *) if [ -e "$path" ] || [ -L "$path" ]; then fail "purge left $path"; fi ;;
        esac
    done <"$scratch/paths"
    true
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "package_$mode: ok"
