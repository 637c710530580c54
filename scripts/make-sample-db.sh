#!/usr/bin/env bash
# make-sample-db.sh OUT.db [ROWS] [--no-prefix-indexes]: builds the native sample database
# generator (in build/native-tools, optimised, no sanitizers) and writes the database.
# ROWS defaults to 20000, the demo's size.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
    echo "usage: $0 OUT.db [ROWS] [--no-prefix-indexes]" >&2
    exit 2
fi
OUT="$1"; shift
ROWS="${1:-20000}"; [ $# -gt 0 ] && shift
BIN_DIR="$ROOT/build/native-tools"
BIN="$BIN_DIR/sampledb"
SOURCES=("$ROOT/tools/sampledb/SampleDb.cpp" "$ROOT/tools/sampledb/main.cpp")
mkdir -p "$BIN_DIR"
if [ ! -x "$BIN" ] || [ -n "$(find "${SOURCES[@]}" "$ROOT/tools/sampledb/SampleDb.h" -newer "$BIN" 2>/dev/null)" ]; then
    "${CXX:-c++}" -std=c++17 -O2 -I"$ROOT" "${SOURCES[@]}" -lsqlite3 -o "$BIN.tmp"
    mv "$BIN.tmp" "$BIN"
fi
mkdir -p "$(dirname "$OUT")"
exec "$BIN" "$OUT" "$ROWS" "$@"
