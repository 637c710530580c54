#!/usr/bin/env bash
# run-soakbench.sh [--seconds N] [--threads T] [--modes "delete wal wal-checkpoint"] [ROWS]:
# the reference server's answers while another program writes the catalogue. Builds soakreader,
# soakwriter and the server, makes the sample database of ROWS products (default 150000; kept in
# build/bench/products-N.db for later runs) and, for each journal mode, copies it to
# build/bench/soak/soak-N.db (the writes touch only the copy), sets the copy's mode and runs the
# reader and the writer side by side for N seconds (default 60), as two Wine processes under the
# build's one Wine server. Prints the writer's and the reader's report for each mode.
#   delete          the rollback journal (the sample database's own mode)
#   wal             WAL, the writer leaving checkpoints to SQLite's own (at 1,000 pages)
#   wal-checkpoint  WAL, the writer running PRAGMA wal_checkpoint(TRUNCATE) after each batch
# OMBRIX_SERVER_DLL=/path/OmbrixServer.dll reads through another build of the server, as in
# tools/databench/run-databench.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
seconds=60
threads=2
modes=(delete wal wal-checkpoint)
ROWS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --modes) read -r -a modes <<<"$2"; shift 2 ;;
        -*) echo "usage: $0 [--seconds N] [--threads T] [--modes \"delete wal wal-checkpoint\"] [ROWS]" >&2; exit 2 ;;
        *) ROWS=("$1"); shift ;;
    esac
done
[ ${#ROWS[@]} -gt 0 ] || ROWS=(150000)
source tools/databench/bench-setup.sh
bench_setup soakreader soakwriter
# One display for both programs: a program run by winrun on a private display of its own stops
# the prefix's Wine server when it ends, and with it the other program.
source scripts/display.sh
if [ -z "${DISPLAY:-}" ]; then
    start_private_display
    trap stop_private_display EXIT
fi
WINRUN="$ROOT/build/windows/winrun"
WORK="$ROOT/build/bench/soak"
mkdir -p "$WORK"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# wait_for FILE PID: until FILE exists; fails when PID ends first.
wait_for() {
    while [ ! -e "$1" ]; do
        kill -0 "$2" 2>/dev/null || { echo "run-soakbench: the reader ended before it was ready" >&2; return 1; }
        sleep 0.1
    done
}

run_mode() {
    local mode="$1" n="${ROWS[0]}" journal=delete flags=()
    case "$mode" in
        delete) ;;
        wal) journal=wal ;;
        wal-checkpoint) journal=wal; flags=(--checkpoint) ;;
        *) echo "run-soakbench: unknown mode $mode" >&2; return 2 ;;
    esac
    local copy="$WORK/soak-$n.db" ready="$WORK/reader-ready" started="$WORK/writer-started"
    rm -f "$copy" "$copy-journal" "$copy-wal" "$copy-shm" "$ready" "$started"
    cp "$ROOT/build/bench/products-$n.db" "$copy"
    cd "$BIN"
    "$WINRUN" soakwriter.exe "$(winpath "$copy")" --journal "$journal" --seconds 0 >/dev/null
    "$WINRUN" soakreader.exe "$(winpath "$copy")" --seconds "$seconds" --threads "$threads" \
        --ready "$(winpath "$ready")" --start-on "$(winpath "$started")" >"$WORK/reader-$mode.txt" 2>&1 &
    local reader=$!
    wait_for "$ready" "$reader"
    local writer_status=0 reader_status=0
    "$WINRUN" soakwriter.exe "$(winpath "$copy")" --journal "$journal" --seconds "$seconds" \
        --started "$(winpath "$started")" "${flags[@]}" >"$WORK/writer-$mode.txt" 2>&1 || writer_status=$?
    wait "$reader" || reader_status=$?
    cd "$ROOT"
    echo "=== $mode: $n products, $seconds s, $threads reader threads ==="
    cat "$WORK/writer-$mode.txt" "$WORK/reader-$mode.txt"
    echo
    [ "$writer_status" -eq 0 ] && [ "$reader_status" -eq 0 ]
}

status=0
for mode in "${modes[@]}"; do
    run_mode "$mode" || status=1
done
exit $status
