#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the product lookup from the demo host:
# on the user's display, or on a private Xvfb when there is none. Arguments go to the host,
# e.g. --screenshot shot.png for an unattended run that saves a picture of the dialog.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CALLER="$PWD"
cd "$ROOT"

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

BIN="$ROOT/build/windows/bin"
if [ -x scripts/prepare-demo.sh ]; then bash scripts/prepare-demo.sh "$BIN"; fi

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
exec "$ROOT/build/windows/winrun" DemoHost.exe "${args[@]}"
