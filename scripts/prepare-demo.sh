#!/usr/bin/env bash
# prepare-demo.sh BIN_DIR: what the demo needs beside the built programs: the sample database
# (made once), the reference server's settings file, and the server registered in the prefix.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="$1"
WINRUN="${VANDREL_WINRUN:-$ROOT/build/windows/winrun}"

if [ ! -f "$BIN/products.db" ]; then
    echo "demo: generating the sample database (20,000 products)"
    bash "$ROOT/scripts/make-sample-db.sh" "$BIN/products.db.tmp" 20000
    mv "$BIN/products.db.tmp" "$BIN/products.db"
fi
# With VANDREL_SERVER_CONNECTION (an ODBC connection string) the server reaches that database
# instead of the file; settings written so are written back to the file's when it is unset.
written_for_odbc="; written by prepare-demo.sh for VANDREL_SERVER_CONNECTION"
if [ -n "${VANDREL_SERVER_CONNECTION:-}" ]; then
    (umask 077; printf '%s\r\n[Server]\r\nDatabase=products.db\r\nRequestLog=requests.log\r\nConnection=%s\r\n' \
        "$written_for_odbc" "$VANDREL_SERVER_CONNECTION" > "$BIN/OmbrixServer.ini")
elif [ ! -f "$BIN/OmbrixServer.ini" ] || grep -qF "$written_for_odbc" "$BIN/OmbrixServer.ini"; then
    printf '[Server]\r\nDatabase=products.db\r\nRequestLog=requests.log\r\n' > "$BIN/OmbrixServer.ini"
fi
if [ -f "$BIN/OmbrixServer.dll" ]; then
    (cd "$BIN" && "$WINRUN" regsvr32 /s OmbrixServer.dll >/dev/null 2>&1) || {
        echo "demo: registering OmbrixServer.dll failed" >&2
        exit 1
    }
fi
