#!/usr/bin/env bash
# test-postgres.sh: the reference server's second backend against a real database. Starts a
# private PostgreSQL cluster (build/windows/pgtest, a free loopback port, stopped on exit), loads
# the sample rows the tests use, then runs
#   - the server tests and the end-to-end client test over ODBC,
#   - the dialog tests that run over the reference server, once over the SQLite file and once
#     over PostgreSQL, and compares their request logs (all but the times),
#   - the dialog with the database stopped under it, and after its restart,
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

# The settings beside the demo go back to the SQLite file.
VANDREL_WINRUN="$BUILD/winrun" bash scripts/prepare-demo.sh "$BUILD/bin"

# The password stands in the test bed's own files and nowhere else.
password="$(cat "$TESTBED/password")"
leaks="$(grep -rlF -- "$password" "$OUT" "$BUILD/Testing/Temporary" "$BUILD/bin/requests.log" 2>/dev/null || true)"
if [ -n "$leaks" ]; then
    echo "postgres: the test bed's password appears in:" $leaks >&2
    status=1
fi
echo "postgres: phase done in $(($(date +%s) - started)) s"
exit "$status"
