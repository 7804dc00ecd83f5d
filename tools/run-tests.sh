#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test, on all
# cores or on JOBS of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=${JOBS:-$(nproc)}
# The compiler cache keys on paths relative to the source folder, so a fresh clone
# elsewhere (CI's) finds what an earlier build of the same sources left.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
# KV_FUZZ=off leaves the fuzz targets out (CI builds and replays them in the sanitized build).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ="${KV_FUZZ:-replay}"
cmake --build build -j "$jobs"
cd build
# Half as many tests again as cores: the journeys and the receiver tests spend
# much of their time waiting on the editor, the X server or a serial line.
test_jobs=${TEST_JOBS:-$((jobs + (jobs + 1) / 2))}
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$test_jobs" --timeout 600
