#!/bin/sh
# make demo's script where a display is named but no server answers it: no window, the reason said,
# and the headless tour recorded instead.
set -eu
build=$1
script=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
display=4711
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
said=$(env -u WAYLAND_DISPLAY DISPLAY=":$display" "$script" "$build" "$out")
echo "$said"
echo "$said" | grep -q "^No window can open here: the display :$display does not answer\.$"
echo "$said" | grep -q "^Playing a headless tour of every move instead"
test -s "$out/tour.gif" && test -s "$out/tour.jsonl" && test -s "$out/tour.png"
grep -q '"event":"end","status":0' "$out/tour.jsonl"
# The two throws differ: the first one's projectile is drawn on page 1, the second one's (after an odd
# number of frames has turned the pages) on page 0, over the picture before it, where it leaves its trail.
grep -q '"file":"POONG1.MCS",.*"draw":1' "$out/tour.jsonl" || { echo "the tour has no throw without a trail"; exit 1; }
grep -q '"file":"POONG1.MCS",.*"draw":0' "$out/tour.jsonl" || { echo "the tour has no throw with its trail"; exit 1; }

# Where a display answers, the same question says so, and the script would open the window.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing (the xvfb package, in the Makefile's list)"; exit 1; }
answer=$(env -u WAYLAND_DISPLAY xvfb-run -a "$build/korvath-demo/korvath-demo" --check-window 2>/dev/null)
[ "$answer" = "A window can open here." ] || { echo "under Xvfb: $answer"; exit 1; }
