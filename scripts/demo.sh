#!/usr/bin/env bash
# Runs the demo: in a window when a display is there, otherwise a headless tour of every move,
# recorded as an animated GIF.
set -euo pipefail
build=${1:-build}
demo="$build/host/korvath-demo"
data="$build/data"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the demo in a window: digits play moves, Q ends, F12 saves a screenshot."
  exec "$demo" --dir "$data"
fi
# A tour: walk right, every kick and punch, the projectile (twice, the second time with its trail
# after the low punch's odd frame count), walk back, and end.
keys="66973821558444q"
echo "No display found: playing a headless tour of every move (keys $keys)."
"$demo" --headless --dir "$data" --keys "$keys" --record "$build/tour.gif" \
  --trace "$build/tour.jsonl" --screenshot "$build/tour.png"
echo "The tour is recorded in $build/tour.gif (trace: $build/tour.jsonl, last picture: $build/tour.png)."
