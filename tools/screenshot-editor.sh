#!/usr/bin/env bash
# Takes a screenshot of the editor showing the sample map on a virtual X server:
#   bash tools/screenshot-editor.sh [OUT.png] [SECONDS]
# Builds the editor, starts it on its own Xvfb display, waits SECONDS (default 8:
# the splash screen alone shows for 4), saves the screen as OUT.png (default
# build/editor-screenshot.png), then ends the editor and the X server. The map
# shown is a copy of the build's sample, which stays as the build wrote it. JOBS
# limits the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/editor-screenshot.png}"
wait_s="${2:-8}"
bash tools/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target mapeditor GrabScreen >/dev/null
scratch=$(mktemp -d)
cp -R build/app/sample/. "$scratch"

display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
editor_pid=""
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  # The editor must have let go of the map's files before they go.
  [ -n "$editor_pid" ] && wait "$editor_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb build/app/mapeditor "$scratch/Sample.kwz" &
editor_pid=$!
sleep "$wait_s"
DISPLAY="$display" QT_QPA_PLATFORM=xcb build/platform/testing/GrabScreen "$out"
echo "screenshot: $out"
