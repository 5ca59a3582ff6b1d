#!/usr/bin/env bash
# Runs the demo: in a window when a display answers, otherwise a headless tour of every move,
# recorded as an animated GIF, saying why there is no window.
set -euo pipefail
# Usage: demo.sh [BUILD [OUT]]: the build folder (default build), and where the tour goes (default BUILD).
build=${1:-build}
out=${2:-$build}
demo="$build/korvath-demo/korvath-demo"
data="$build/data"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  reason="No display is set (DISPLAY and WAYLAND_DISPLAY are empty)."
elif reason=$("$demo" --check-window); then
  echo "Opening the demo in a window: digits play moves, Q ends, F12 saves a screenshot into $build."
  exec "$demo" --dir "$data" --shot-dir "$build"
fi
# A tour: the title held two seconds (140 PC frames), then walk right, the kicks and the punch, the
# projectile, the low punch, the projectile again (with its trail now: the low punch's odd frame count
# has turned the pages), the spinning kick, walk back, and end.
keys="{wait 140}6697325158444q"
echo "$reason"
echo "Playing a headless tour of every move instead (keys $keys)."
"$demo" --headless --dir "$data" --keys "$keys" --record "$out/tour.gif" \
  --trace "$out/tour.jsonl" --screenshot "$out/tour.png"
echo "The tour is recorded in $out/tour.gif (trace: $out/tour.jsonl, last picture: $out/tour.png)."
