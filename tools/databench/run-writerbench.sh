#!/usr/bin/env bash
# run-writerbench.sh [ROWS...]: builds the Windows tree's writerbench and runs it under Wine on
# each sample database (build/bench/products-N.db, made as run-databench.sh makes them). ROWS
# defaults to 150000: writerbench holds a whole result's values in memory besides the packet, which
# at a million products crowds the 32-bit address space and SQLite's mapping of the file.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
ROWS=("$@")
[ ${#ROWS[@]} -gt 0 ] || ROWS=(150000)
source tools/databench/bench-setup.sh
bench_setup writerbench
cd "$BIN"
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    echo "PRODUCT with $n rows"
    "$ROOT/build/$PRESET/winrun" writerbench.exe "Z:${db//\//\\}" 15
done
