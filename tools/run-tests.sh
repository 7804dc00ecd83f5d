#!/usr/bin/env bash
# Installs what the project needs, builds everything once in build-test/ (gcc with
# AddressSanitizer and UndefinedBehaviorSanitizer, float-to-int overflow included,
# no recovery from any report) and runs every test there, on all cores or on JOBS
# of them. One build serves every test: the journeys start the same sanitized
# editor, the fuzz targets replay their seeds, and the benchmarks are compiled
# (not run) so that they keep building.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/install-deps.sh
jobs=${JOBS:-$(nproc)}
# The compiler cache keys on paths relative to the source folder, so a fresh clone
# elsewhere (CI's) finds what an earlier build of the same sources left.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
start=$(date +%s)
# The sanitized build takes about 9 GB and the tests write to the temporary
# folder: on a nearly full disk they fail one by one with puzzling reasons
# (a screenshot that cannot be saved, a folder that cannot be made), so say it first.
for place in . "${TMPDIR:-/tmp}"; do
  free_mb=$(df -Pm "$place" | awk 'NR == 2 { print $4 }')
  if [ "${free_mb:-0}" -lt 12000 ]; then
    echo "run-tests: warning: only ${free_mb} MB free for $place; the build and the tests need about 12 GB" >&2
  fi
done
flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DKV_FUZZ=replay -DKV_OPTIMIZE=-O1 \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-test -j "$jobs"
built=$(date +%s)
source tools/sanitizer/options.sh "$root"
cd build-test
# Half as many tests again as cores: the journeys and the receiver tests spend
# much of their time waiting on the editor, the X server or a serial line.
test_jobs=${TEST_JOBS:-$((jobs + (jobs + 1) / 2))}
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$test_jobs" --timeout 1200
echo "run-tests: build $((built - start)) s, tests $(( $(date +%s) - built )) s"
