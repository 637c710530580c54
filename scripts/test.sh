#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the platform-free modules
# natively under AddressSanitizer, then the Windows build under Wine on a private X display,
# then the reference server and the dialog over a private PostgreSQL cluster.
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

# One display and one wineserver for the whole run.
source scripts/display.sh
start_private_display
trap stop_private_display EXIT
ctest --preset windows

# The reference server's ODBC backend against a private PostgreSQL cluster.
bash scripts/test-postgres.sh
