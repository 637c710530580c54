#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the platform-free modules
# natively under AddressSanitizer, then the 32-bit Windows build under Wine on a private X
# display, then the 64-bit build's tests under 64-bit Wine (the same tests from the same source;
# its install check puts both releases side by side in one prefix), then the reference server
# and the dialog over a private PostgreSQL cluster, from both builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh
JOBS="$(nproc)"

cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"
ctest --preset native

# Every libFuzzer target for a short while from its seeds, so none of them rots; a fault fails
# the run. The long run is scripts/fuzz.sh with its default of ten minutes per target.
# A fixed seed keeps the phase repeatable: what it explores here it explores on every machine.
VANDREL_FUZZ_SEED="${VANDREL_FUZZ_SEED:-1}" bash scripts/fuzz.sh "${VANDREL_FUZZ_SECONDS:-15}"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"
cmake --preset windows64 >/dev/null
cmake --build --preset windows64 -j "$JOBS"

# One display and one wineserver for the whole run.
source scripts/display.sh
start_private_display
stop_wine() {
    WINEPREFIX="$ROOT/build/windows64/wineprefix" wineserver -k >/dev/null 2>&1 || true
    stop_private_display
}
trap stop_wine EXIT
ctest --preset windows
ctest --preset windows64

# The reference server's ODBC backend against a private PostgreSQL cluster.
bash scripts/test-postgres.sh
