#!/usr/bin/env bash
# Builds the editor in build/ (what the package installs: the program, its data
# and the manuals) and makes the Debian package of it there:
#   bash tools/make-package.sh
# prints the path of build/terravue-desktop_<version>_<arch>.deb. Install it as
# root (in a root shell as it stands, otherwise with sudo before it) with
#   apt install ./build/terravue-desktop_*.deb
# which also installs the packages it depends on. JOBS limits the build's
# parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --quiet
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target mapeditor
(cd build && cpack -G DEB >/dev/null)
ls build/terravue-desktop_*.deb
