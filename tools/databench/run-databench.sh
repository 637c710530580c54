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
[ ${#ROWS[@]} -gt 0 ] || ROWS=(20000 150000 1000000)
mkdir -p build/bench
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    [ -f "$db" ] || bash scripts/make-sample-db.sh "$db" "$n"
done
cmake --preset windows >/dev/null
cmake --build build/windows --target databench OmbrixServer >/dev/null
BIN="$ROOT/build/windows/bin"
if [ -n "${OMBRIX_SERVER_DLL:-}" ]; then
    rm -rf build/bench/other-server
    cp -r "$BIN" build/bench/other-server
    cp "$OMBRIX_SERVER_DLL" build/bench/other-server/OmbrixServer.dll
    BIN="$ROOT/build/bench/other-server"
fi
cd "$BIN"
# One process per size: a million-row run wants the whole 32-bit address space to itself.
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    repeat=5
    [ "$n" -ge 1000000 ] && repeat=3
    "$ROOT/build/windows/winrun" databench.exe --repeat "$repeat" "$n=Z:${db//\//\\}"
done
