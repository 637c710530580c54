#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the product lookup from the demo host:
# on the user's display, or on a private Xvfb when there is none. Arguments go to the host,
# e.g. --screenshot shot.png for an unattended run that saves a picture of the dialog.
# --postgres (first) runs the reference server over a private PostgreSQL cluster holding the
# demo's 20,000 products (build/windows/pgdemo), stopped again when the host ends.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CALLER="$PWD"
cd "$ROOT"

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

BIN="$ROOT/build/windows/bin"
postgres=""
if [ "${1:-}" = "--postgres" ]; then
    shift
    source scripts/pg-testbed.sh
    postgres="$ROOT/build/windows/pgdemo"
    trap 'pg_testbed_stop "$postgres"; bash "$ROOT/scripts/prepare-demo.sh" "$BIN"' EXIT
    pg_testbed_start "$postgres"
    pg_testbed_load "$postgres" products_20000 20000
    ODBCSYSINI="$(pg_testbed_odbc_settings "$postgres")"
    export ODBCSYSINI
    VANDREL_SERVER_CONNECTION="$(pg_testbed_connection "$postgres" products_20000)" bash scripts/prepare-demo.sh "$BIN"
elif [ -x scripts/prepare-demo.sh ]; then
    bash scripts/prepare-demo.sh "$BIN"
fi

args=()
for a in "$@"; do
    # The host runs under Wine: hand it absolute paths.
    case "$a" in
        -*) args+=("$a") ;;
        /*) args+=("$a") ;;
        *) args+=("$CALLER/$a") ;;
    esac
done
cd "$BIN"
if [ -n "$postgres" ]; then
    "$ROOT/build/windows/winrun" DemoHost.exe "${args[@]}"  # the trap stops the cluster after it
else
    exec "$ROOT/build/windows/winrun" DemoHost.exe "${args[@]}"
fi
