#!/usr/bin/env bash
# Renders the dialog from the demo host over the sample database, on a private Xvfb, and saves
# a picture of each page: build/windows/screenshots/page-1.png (quick search) and page-2.png
# (conditions). A plain run (no arguments) also refreshes the README's pictures,
# docs/dialog-page-1.png and docs/dialog-page-2.png: trimmed to the windows, in a small palette.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build/windows/screenshots"
mkdir -p "$OUT"
unset DISPLAY
bash "$ROOT/scripts/demo.sh" --screenshot-pages "$OUT/page"
ls -l "$OUT"
if [ $# -eq 0 ]; then
    for page in 1 2; do
        convert "$OUT/page-$page.png" -trim +repage -strip -colors 128 "PNG8:$ROOT/docs/dialog-page-$page.png"
    done
    ls -l "$ROOT"/docs/dialog-page-*.png
fi
