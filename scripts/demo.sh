#!/usr/bin/env bash
# Runs the demo: in a window when a display is there, otherwise a headless tour written to a picture.
set -euo pipefail
build=${1:-build}
echo "The demo program is not built yet."
