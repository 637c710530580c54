#!/usr/bin/env bash
# run-postgres-bench.sh [--runs N] [--no-select-all] [--no-sqlite] [--latency MS[,MS...]]
#                       [--no-catalogue-version] [ROWS...]:
# CatalogueBench over the SQLite file and over PostgreSQL (ODBC) with the same products, for
# each size (default 150000 1000000): every quick-search and free-query action of the real
# dialog, twice. With --latency, PostgreSQL is run again for each MS through a loopback proxy
# that holds everything MS/2 ms each way (scripts/stall-proxy.py), a network of MS ms round
# trip, and counts the round trips of each action (its "trips" column; the pause it needs
# between actions keeps a burst's kept results from serving the next action). The sample
# database of each size is made once (build/bench/products-N.db, as run-cataloguebench.sh makes
# it) and copied into a private PostgreSQL cluster (build/windows/pgbench, with the indexes of
# scripts/pg-indexes.sql and the catalogue's version of package/PRODUCT-version.postgresql.sql,
# stopped at the end; with --no-catalogue-version its trigger is dropped, so nothing is kept
# across bursts). Uses the Windows build (build/windows) and
# DISPLAY, or a private Xvfb when DISPLAY is not set. It reports; nothing fails on a number.
# VANDREL_BENCH_BIN=DIR runs the programs of DIR instead (a copy of build/windows/bin kept from
# an earlier commit, for a before-and-after), without building.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build/windows"
CLUSTER="$BUILD/pgbench"
BENCH_OPTIONS=(--runs 5)
sizes=()
latencies=()
no_sqlite=""
no_version=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) BENCH_OPTIONS[1]="$2"; shift 2 ;;
        --no-select-all) BENCH_OPTIONS+=(--no-select-all); shift ;;
        --no-sqlite) no_sqlite=1; shift ;;
        --no-catalogue-version) no_version=1; shift ;;
        --latency) IFS=, read -r -a latencies <<<"$2"; shift 2 ;;
        *) sizes+=("$1"); shift ;;
    esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(150000 1000000)

cd "$ROOT"
source scripts/pg-testbed.sh
mkdir -p build/bench
for rows in "${sizes[@]}"; do
    db="$ROOT/build/bench/products-$rows.db"
    [ -f "$db" ] && continue
    bash scripts/make-sample-db.sh "$db.tmp" "$rows" >/dev/null
    mv "$db.tmp" "$db"
done
BIN="${VANDREL_BENCH_BIN:-$BUILD/bin}"
if [ -z "${VANDREL_BENCH_BIN:-}" ]; then
    cmake --preset windows >/dev/null
    cmake --build build/windows --target CatalogueBench OmbrixServer Vandrel >/dev/null
fi
# The server's name must be known to the prefix (the dialog connects by name); the benchmark
# then serves it from its own copy, so the demo's settings stay as they are.
VANDREL_WINRUN="$BUILD/winrun" bash scripts/prepare-demo.sh "$BIN" >/dev/null
source scripts/display.sh
own_display=""
cleanup() {
    pg_testbed_stop "$CLUSTER"
    if [ -n "$own_display" ]; then stop_private_display; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_private_display
    own_display=1
fi
pg_testbed_start "$CLUSTER"
ODBCSYSINI="$(pg_testbed_odbc_settings "$CLUSTER")"
export ODBCSYSINI

cd "$BIN"
for rows in "${sizes[@]}"; do
    db="$ROOT/build/bench/products-$rows.db"
    loaded=$(date +%s)
    pg_testbed_load "$CLUSTER" "products_$rows" "$rows" "$db"
    if [ -n "$no_version" ]; then
        pg_testbed_psql "$CLUSTER" -d "products_$rows" -c "DROP TRIGGER IF EXISTS vandrel_catalogue_changed ON product"
    else
        pg_testbed_psql "$CLUSTER" -d "products_$rows" -f "$ROOT/package/PRODUCT-version.postgresql.sql"
    fi
    echo "== PRODUCT with $rows rows (PostgreSQL copy ready in $(($(date +%s) - loaded)) s)"
    if [ -z "$no_sqlite" ]; then
        echo "-- SQLite"
        "$BUILD/winrun" CatalogueBench.exe "${BENCH_OPTIONS[@]}" --db "Z:${db//\//\\}"
    fi
    echo "-- PostgreSQL over ODBC"
    "$BUILD/winrun" CatalogueBench.exe "${BENCH_OPTIONS[@]}" --connection "$(pg_testbed_connection "$CLUSTER" "products_$rows")"
    for ms in "${latencies[@]}"; do
        echo "-- PostgreSQL over ODBC, $ms ms round trip through a proxy"
        pg_testbed_proxy_start "$CLUSTER" $((ms / 2))
        trips="$CLUSTER/proxy-trips"
        "$BUILD/winrun" CatalogueBench.exe "${BENCH_OPTIONS[@]}" --round-trips "Z:${trips//\//\\}" \
            --connection "$(pg_testbed_proxy_connection "$CLUSTER" "products_$rows")"
        pg_testbed_proxy_stop "$CLUSTER"
    done
done
