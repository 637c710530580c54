#!/usr/bin/env bash
# run-databench.sh [ROWS...]: makes the sample databases natively (build/bench/products-N.db,
# kept for later runs), builds the Windows tree's databench and server, and runs the benchmark
# under Wine. ROWS defaults to 20000 150000 1000000.
#
# OMBRIX_SERVER_DLL=/path/OmbrixServer.dll runs the same benchmark against another build of the
# server (an older commit's, say): this build's programs are copied to build/bench/other-server
# with that DLL beside them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
ROWS=("$@")
source tools/databench/bench-setup.sh
bench_setup databench
cd "$BIN"
# One process per size: a million-row run wants the whole 32-bit address space to itself.
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    repeat=5
    [ "$n" -ge 1000000 ] && repeat=3
    "$ROOT/build/$PRESET/winrun" databench.exe --repeat "$repeat" "$n=Z:${db//\//\\}"
done
