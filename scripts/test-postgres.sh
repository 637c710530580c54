#!/usr/bin/env bash
# test-postgres.sh: the reference server's second backend against a real database. Starts a
# private PostgreSQL cluster (build/windows/pgtest, a free loopback port, stopped on exit), loads
# the sample rows the tests use, then runs
#   - the server tests and the end-to-end client test over ODBC, from the 32-bit build on the
#     32-bit driver and from the 64-bit build (when built) on the 64-bit one,
#   - the dialog tests that run over the reference server, once over the SQLite file and once
#     over PostgreSQL, and compares their request logs (all but the times),
#   - the dialog with the database stopped under it, and after its restart,
#   - a catalogue made as the release's guide says (PRODUCT.postgresql.sql, \copy of a CSV),
#     which the checking program must find in order over ODBC,
#   - a search of everything the run wrote for the test bed's password.
# Expects the Windows build and, like the rest of the test command, a display and a wineserver.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD="$ROOT/build/windows"
TESTBED="$BUILD/pgtest"
OUT="$TESTBED/output"

source scripts/pg-testbed.sh
trap 'pg_testbed_stop "$TESTBED"' EXIT
started=$(date +%s)
pg_testbed_start "$TESTBED"
for rows in 25 3000 20000; do pg_testbed_load "$TESTBED" "products_$rows" "$rows"; done
echo "postgres: cluster on 127.0.0.1:$(cat "$TESTBED/port") ready in $(($(date +%s) - started)) s"
rm -rf "$OUT"
mkdir -p "$OUT"

ODBCSYSINI="$(pg_testbed_odbc_settings "$TESTBED")"
OMBRIX_TEST_CONNECTION="$(pg_testbed_connection "$TESTBED")"
OMBRIX_TEST_TESTBED="$TESTBED"
export ODBCSYSINI OMBRIX_TEST_CONNECTION OMBRIX_TEST_TESTBED

status=0
ctest --preset windows -R '^(server_com_test|reference_server_test)$' >"$OUT/server-tests.txt" 2>&1 || status=1
cat "$OUT/server-tests.txt"
if [ -f "$ROOT/build/windows64/CTestTestfile.cmake" ]; then
    ctest --preset windows64 -R '^(server_com_test|reference_server_test)$' >"$OUT/server-tests-x64.txt" 2>&1 || status=1
    cat "$OUT/server-tests-x64.txt"
fi

# The dialog over each backend: the same requests in the same order with the same outcomes.
dialog_run() {
    local test="$1" backend="$2" connection=""
    [ "$backend" = odbc ] && connection="$OMBRIX_TEST_CONNECTION;Database=products_20000"
    rm -f "$BUILD/bin/requests.log"
    VANDREL_SERVER_CONNECTION="$connection" ctest --preset windows -R "^$test\$" \
        >"$OUT/$test.$backend.txt" 2>&1 || { cat "$OUT/$test.$backend.txt"; return 1; }
    touch "$BUILD/bin/requests.log"
    # All but the time and the milliseconds. A request pair sent again straight after itself
    # counts once: whether the dialog repeats its member query as a test's timer step closes it
    # depends on timing, over SQLite as well.
    cut -f2-6 "$BUILD/bin/requests.log" | awk '
        { line[NR] = $0 }
        END {
            n = 0
            for (i = 1; i <= NR; i++) {
                if (n >= 2 && i < NR && line[i] == kept[n - 1] && line[i + 1] == kept[n]) { i++; continue }
                kept[++n] = line[i]
            }
            for (k = 1; k <= n; k++) print kept[k]
        }' >"$OUT/$test.$backend.log"
}
for test in dll_boundary_test construction_failure_test; do
    if dialog_run "$test" sqlite && dialog_run "$test" odbc; then
        if diff "$OUT/$test.sqlite.log" "$OUT/$test.odbc.log" >"$OUT/$test.diff"; then
            echo "postgres: $test passes over both backends with the same $(wc -l <"$OUT/$test.odbc.log") requests"
        else
            echo "postgres: $test sends other requests or gets other outcomes over PostgreSQL:" >&2
            cat "$OUT/$test.diff" >&2
            status=1
        fi
    else
        status=1
    fi
done
# The database stopped under the dialog, and started again.
if VANDREL_SERVER_CONNECTION="$OMBRIX_TEST_CONNECTION;Database=products_20000" VANDREL_TEST_DATABASE_STOP=1 \
    GTEST_FILTER='*AStoppedDatabase*' ctest --preset windows -R '^dll_boundary_test$' >"$OUT/database-stop.txt" 2>&1; then
    echo "postgres: a stopped database gives the dialog a clear error; after its restart the dialog works"
else
    cat "$OUT/database-stop.txt"
    status=1
fi
pg_testbed_start "$TESTBED"  # in case the test left it stopped

# A shop's catalogue made by the guide: the shipped script in a new database, the products
# loaded from a CSV with a header line by the documented \copy, the tills' role given read
# access; the checking program, over ODBC, must then find every line OK.
catalogue=shipped_catalogue
sqlite3 -csv -header "$TESTBED/sample-3000.db" 'SELECT * FROM PRODUCT' >"$OUT/products.csv"
if pg_testbed_psql "$TESTBED" -d postgres -c "DROP DATABASE IF EXISTS $catalogue" \
        -c "CREATE DATABASE $catalogue TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'" >"$OUT/catalogue.txt" 2>&1 &&
    pg_testbed_psql "$TESTBED" -d "$catalogue" -v ON_ERROR_STOP=1 -f package/PRODUCT.postgresql.sql \
        -c "\\copy product FROM '$OUT/products.csv' WITH (FORMAT csv, HEADER true)" \
        -c "GRANT SELECT ON product TO till" -c "ANALYZE product" >>"$OUT/catalogue.txt" 2>&1 &&
    [ "$(pg_testbed_psql "$TESTBED" -d "$catalogue" -tAc 'SELECT COUNT(*) FROM product')" = 3000 ]; then
    VANDREL_SERVER_CONNECTION="$OMBRIX_TEST_CONNECTION;Database=$catalogue" VANDREL_WINRUN="$BUILD/winrun" \
        bash scripts/prepare-demo.sh "$BUILD/bin"
    (cd "$BUILD/bin" && "$BUILD/winrun" VandrelCheck.exe DemoHost.exe) 2>&1 | tr -d '\r' >"$OUT/check.txt" &&
        check_status=0 || check_status=$?
    if [ "$check_status" = 0 ] && ! grep -v -e '^OK  ' -e '^everything the dialog needs is there$' "$OUT/check.txt"; then
        echo "postgres: the checking program finds the guide's catalogue in order over ODBC"
    else
        echo "postgres: the checking program does not find the guide's catalogue in order (exit $check_status):" >&2
        cat "$OUT/check.txt" >&2
        status=1
    fi
else
    echo "postgres: the guide's catalogue could not be made:" >&2
    cat "$OUT/catalogue.txt" >&2
    status=1
fi

# The settings beside the demo go back to the SQLite file.
VANDREL_WINRUN="$BUILD/winrun" bash scripts/prepare-demo.sh "$BUILD/bin"

# The password stands in the test bed's own files and nowhere else.
password="$(cat "$TESTBED/password")"
leaks="$(grep -rlF -- "$password" "$OUT" "$BUILD/Testing/Temporary" "$BUILD/bin/requests.log" \
    "$ROOT/build/windows64/Testing/Temporary" 2>/dev/null || true)"
if [ -n "$leaks" ]; then
    echo "postgres: the test bed's password appears in:" $leaks >&2
    status=1
fi
echo "postgres: phase done in $(($(date +%s) - started)) s"
exit "$status"
