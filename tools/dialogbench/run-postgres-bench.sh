#!/usr/bin/env bash
# run-postgres-bench.sh [ROWS...]: ShowTime over the SQLite file and over PostgreSQL (ODBC) with
# the same products, for each size (default 150000 1000000), and the server's time for each
# text the dialog sent, from the request log. Uses the Windows build (build/windows); the
# cluster lives in build/windows/pgbench and is stopped at the end. Sample databases come from
# /work/dbs when there (products-150k.db, products-1m.db), else they are generated.
# It reports; nothing fails on a number.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build/windows"
BIN="$BUILD/bin"
CLUSTER="$BUILD/pgbench"
RUNS="${VANDREL_BENCH_RUNS:-10}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(150000 1000000)

cd "$ROOT"
source scripts/pg-testbed.sh
cmake --build --preset windows --target ShowTime OmbrixServer Vandrel >/dev/null
VANDREL_WINRUN="$BUILD/winrun" bash scripts/prepare-demo.sh "$BIN"
cp "$BIN/OmbrixServer.ini" "$CLUSTER.ini.saved"
source scripts/display.sh
own_display=""
cleanup() {
    pg_testbed_stop "$CLUSTER"
    cp "$CLUSTER.ini.saved" "$BIN/OmbrixServer.ini"
    [ -n "$own_display" ] && stop_private_display
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_private_display
    own_display=1
fi
pg_testbed_start "$CLUSTER"
ODBCSYSINI="$(pg_testbed_odbc_settings "$CLUSTER")"
export ODBCSYSINI

sample_db() {
    local rows="$1" given=""
    case "$rows" in
        150000) given=/work/dbs/products-150k.db ;;
        1000000) given=/work/dbs/products-1m.db ;;
    esac
    if [ -n "$given" ] && [ -f "$given" ]; then echo "$given"; return; fi
    [ -f "$CLUSTER/sample-$rows.db" ] || bash scripts/make-sample-db.sh "$CLUSTER/sample-$rows.db" "$rows" >/dev/null
    echo "$CLUSTER/sample-$rows.db"
}

# Median server milliseconds per text in the request log (the dialog's start-ups of the run).
per_text() {
    awk -F'\t' '$6 ~ /^rows=/ && $5 != "" { n[$5]++; t[$5, n[$5]] = $7; rows[$5] = $6 }
        END {
            for (k in n) {
                m = n[k]; for (i = 1; i <= m; i++) v[i] = t[k, i]
                for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
                printf "    %9.1f ms  %-10s x%-3d %s\n", v[int((m + 1) / 2)], rows[k], m, k
            }
        }' "$1" | sort -k4
}

for rows in "${sizes[@]}"; do
    db="$(sample_db "$rows")"
    loaded=$(date +%s)
    pg_testbed_load "$CLUSTER" "products_$rows" "$rows" "$db"
    echo "== $rows products (PostgreSQL copy ready in $(($(date +%s) - loaded)) s)"
    for backend in sqlite postgres; do
        if [ "$backend" = sqlite ]; then
            settings="Database=Z:${db//\//\\}"
        else
            settings="Connection=$(pg_testbed_connection "$CLUSTER" "products_$rows")"
        fi
        (umask 077; printf '[Server]\r\nRequestLog=bench.log\r\n%s\r\n' "$settings" >"$BIN/OmbrixServer.ini")
        rm -f "$BIN/bench.log"
        echo "-- $backend"
        (cd "$BIN" && "$BUILD/winrun" ShowTime.exe --runs "$RUNS" --log bench.log) | sed -n '/^runs 2/,$p'
        echo "  server time per text (median over the runs):"
        per_text "$BIN/bench.log"
    done
done
