#!/usr/bin/env bash
# run-dialogbench.sh [BUILD_DIR]: builds the Windows tree (default build/bench-win), prepares
# the demo's database and server registration in its prefix, and runs DialogCycles (open/close,
# then load/open/close/unload) and ShowTime on DISPLAY, or on a private Xvfb when DISPLAY is not set.
# VANDREL_BENCH_PRESET=windows64 measures the 64-bit build (default tree build/bench-win64).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ "${VANDREL_BENCH_PRESET:-windows}" = windows64 ]; then
    BUILD="${1:-$ROOT/build/bench-win64}" TOOLCHAIN=toolchain-x86_64-w64-mingw32.cmake
else
    BUILD="${1:-$ROOT/build/bench-win}" TOOLCHAIN=toolchain-i686-w64-mingw32.cmake
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target DialogCycles ShowTime OmbrixServer >/dev/null
VANDREL_WINRUN="$BUILD/winrun" bash "$ROOT/scripts/prepare-demo.sh" "$BUILD/bin"
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:53
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    sleep 1
fi
cd "$BUILD/bin"
"$BUILD/winrun" DialogCycles.exe
"$BUILD/winrun" DialogCycles.exe --reload
"$BUILD/winrun" ShowTime.exe
