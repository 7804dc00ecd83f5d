#!/usr/bin/env bash
# Installs what the project needs (only what is missing), builds the editor and
# starts it with the sample map (or with the workspace files given). Without a
# display it runs under a virtual X server (xvfb-run), which shows nothing here.
# JOBS limits the build's parallel jobs (default: all cores); KV_BUILD_DIR names
# the build folder (default: build).
#
# The sample map the editor opens is the user's own copy, made once from the
# build's in the user's data folder ($XDG_DATA_HOME/terravue-desktop/sample,
# ~/.local/share/... by default): edits stay there, and the build's sample,
# which the package installs and the journeys read, stays as the build wrote it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --quiet
jobs=${JOBS:-$(nproc)}
build=${KV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target mapeditor
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/terravue-desktop"
  sample="$data/sample"
  if [ ! -e "$sample/Sample.kwz" ]; then
    # Copied beside and renamed into place: an interrupted copy is made again next time.
    mkdir -p "$data"
    rm -rf "$sample.part"
    cp -R "$build/app/sample" "$sample.part"
    rm -rf "$sample"
    mv "$sample.part" "$sample"
    echo "run-editor: your copy of the sample map is $sample/Sample.kwz" >&2
  fi
  args=("$sample/Sample.kwz")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'HINT'
run-editor: there is no display here, so the editor starts on a hidden virtual X
server (xvfb-run) and nothing appears on this screen. Stop it with Ctrl+C.
To see it, run this command in a desktop session, or take a picture of it with
  bash tools/screenshot-editor.sh
HINT
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$build/app/mapeditor" "${args[@]}"
fi
exec "$build/app/mapeditor" "${args[@]}"
