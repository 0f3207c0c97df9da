#!/usr/bin/env bash
# Makes the README screenshots with the headless script driver and the real renderer:
#   docs/screenshots/make-screenshots.sh [BUILD_DIR]   (default: build)
# levels.png shows every level as it starts, pieces just landed in the panel; the asset
# generator lays the seventeen shots out side by side.
# The run is repeatable: a fixed seed, fixed 1/60 s frames, settings kept in memory only.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${1:-$HERE/../../build}"
OUT="$HERE"

# Finger moves from (X1, Y1) to (X2, Y2) in STEPS, a frame after each; the finger stays down.
moves() {
    local x1=$1 y1=$2 x2=$3 y2=$4 steps=$5 i
    for ((i = 1; i <= steps; i++)); do
        echo "move $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))"
        echo "frame"
    done
}

"$BUILD/shape-puzzle" --render --seed 7 --script - <<SCRIPT
# The main screen once the title has dropped in and the Play button has popped up.
wait 1.5
screenshot $OUT/main-screen.png

# Play, then the level select screen.
tap 730 195
wait 1.0
screenshot $OUT/level-select.png

# Level 3: carry three pieces home, then catch the fourth on its way across the board.
tap 620 565
wait 1.5
drag 85 595 245 140 30
drag 85 425 825 200 30
drag 85 260 420 350 30
wait 0.5
down 85 110
$(moves 85 110 660 430 16)
screenshot $OUT/level-mid-drag.png
$(moves 660 430 560 560 8)
up 560 560

# The last piece is home: the burst, the level-complete sound, then the balloons.
wait 4.0
screenshot $OUT/celebration.png
SCRIPT
# The parents' corner: the gate, the options behind it, and a wide surface with the shapes
# kept round. The padlock is held 2 s; the gate's question comes from the seed: a first run
# reads which it is, and the answer is typed on the pad (keys 1-5 above, 6-9 and 0 below).
toGate='wait 1.5
down 60 60
wait 2
up 60 60
frame'
gate="$(printf '%s\ndump\n' "$toGate" | "$BUILD/shape-puzzle" --seed 7 --script -)"
question=$(grep -o 'gateQuestion[0-9]*' <<<"$gate" | head -1 | tr -dc 0-9)
answers=(15 11 13 16 18 10 12 14 17 19)  # the answer to each question picture, as content/gate_questions.h has them
key() { local slot=$(( $1 == 0 ? 9 : $1 - 1 )); echo "$(( 232 + 140 * (slot % 5) )) $(( slot < 5 ? 320 : 170 ))"; }
answer=${answers[question - 1]}
PARENTS_SETTINGS="$(mktemp)"
rm -f "$PARENTS_SETTINGS"
"$BUILD/shape-puzzle" --render --seed 7 --script - <<SCRIPT
$toGate
tap $(key "${answer:0:1}")
frame
screenshot $OUT/parents-gate.png
tap $(key "${answer:1:1}")
frame
tap 540 600
tap 540 516
tap 540 348
frame
screenshot $OUT/parents-screen.png
SCRIPT
"$BUILD/shape-puzzle" --render --seed 7 --size 1366x768 --settings "$PARENTS_SETTINGS" --script - <<SCRIPT
$toGate
tap $(key "${answer:0:1}")
tap $(key "${answer:1:1}")
frame
tap 540 432
back
frame
wait 1.5
tap 730 195
wait 1.0
tap 200 565
wait 1.5
screenshot $OUT/keep-shape-wide.png
SCRIPT
rm -f "$PARENTS_SETTINGS"
SHOTS="$(mktemp -d)"
trap 'rm -rf "$SHOTS"' EXIT
for n in $(seq 1 17); do
  printf 'wait 0.9\nscreenshot %s\n' "$SHOTS/level$n.png" | "$BUILD/shape-puzzle" --render --level "$n" --script -
done
"$BUILD/tools/assetgen/assetgen" --tiles "$OUT/levels.png" 6 $(for n in $(seq 1 17); do echo "$SHOTS/level$n.png"; done)
echo "screenshots written to $OUT"
