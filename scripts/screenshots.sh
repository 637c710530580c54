#!/usr/bin/env bash
# Renders the dialog from the demo host over the sample database, on a private Xvfb, and saves
# a picture of each page: build/windows/screenshots/page-1.png (quick search) and page-2.png
# (conditions). A run at the designed resolution (no --dpi) also refreshes the README's
# pictures, docs/dialog-page-1.png and docs/dialog-page-2.png: trimmed, in a small palette.
#
#   scripts/screenshots.sh [--dpi N]   N pixels per inch (96, 120, 144, ...): the pictures go to
#                                      build/windows/screenshots/dpi-N/. Each resolution has a
#                                      prefix of its own, made on first use (about 10 s), whose
#                                      screen reports N, as a display at N/96 scale does.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build/windows/screenshots"
DPI=""
while [ $# -gt 0 ]; do
    case "$1" in
        --dpi) DPI="${2:?--dpi needs a number}"; shift 2 ;;
        *) echo "usage: scripts/screenshots.sh [--dpi N]" >&2; exit 2 ;;
    esac
done
if [ -n "$DPI" ]; then
    case "$DPI" in *[!0-9]*) echo "--dpi needs a number" >&2; exit 2 ;; esac
    OUT="$OUT/dpi-$DPI"
    export VANDREL_WINEPREFIX="$ROOT/build/windows/wineprefix-dpi-$DPI"
    export VANDREL_LOGPIXELS="$DPI"
fi
mkdir -p "$OUT"
unset DISPLAY
bash "$ROOT/scripts/demo.sh" --screenshot-pages "$OUT/page"
ls -l "$OUT"
if [ -z "$DPI" ]; then
    for page in 1 2; do
        convert "$OUT/page-$page.png" -trim +repage -strip -colors 128 "PNG8:$ROOT/docs/dialog-page-$page.png"
    done
    ls -l "$ROOT"/docs/dialog-page-*.png
fi
