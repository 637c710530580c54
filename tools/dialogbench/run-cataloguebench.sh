#!/usr/bin/env bash
# run-cataloguebench.sh [--runs N] [--no-databench] [ROWS...]: for each catalogue size (default
# 20000 150000 1000000) makes the sample database once (build/bench/products-N.db), builds the Windows tree and runs
# CatalogueBench on it (the real dialog, every action of the catalogue table), then databench
# on the same database for the ratio of each text's whole data path to SQLite alone. Uses
# DISPLAY, or a private Xvfb when DISPLAY is not set. VANDREL_BENCH_PRESET=windows64 measures the
# 64-bit build (build/windows64) instead of the 32-bit one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
PRESET="${VANDREL_BENCH_PRESET:-windows}"
RUNS=5
DATABENCH=1
ROWS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS="$2"; shift 2 ;;
        --no-databench) DATABENCH=0; shift ;;
        *) ROWS+=("$1"); shift ;;
    esac
done
[ ${#ROWS[@]} -gt 0 ] || ROWS=(20000 150000 1000000)
mkdir -p build/bench
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    [ -f "$db" ] && continue
    bash scripts/make-sample-db.sh "$db.tmp" "$n"
    mv "$db.tmp" "$db"
done
cmake --preset "$PRESET" >/dev/null
cmake --build build/$PRESET --target CatalogueBench databench OmbrixServer Vandrel >/dev/null
# The server's name must be known to the prefix (the dialog connects by name); the benchmark
# then serves it from its own copy.
VANDREL_WINRUN="$ROOT/build/$PRESET/winrun" bash scripts/prepare-demo.sh "$ROOT/build/$PRESET/bin" >/dev/null
if [ -z "${DISPLAY:-}" ]; then
    source scripts/display.sh
    start_private_display
    trap stop_private_display EXIT
fi
cd build/$PRESET/bin
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    echo "== PRODUCT with $n rows"
    "$ROOT/build/$PRESET/winrun" CatalogueBench.exe --runs "$RUNS" --db "Z:${db//\//\\}"
    if [ "$DATABENCH" = 1 ]; then
        repeat=5
        [ "$n" -ge 1000000 ] && repeat=3
        "$ROOT/build/$PRESET/winrun" databench.exe --repeat "$repeat" "$n=Z:${db//\//\\}"
    fi
done
