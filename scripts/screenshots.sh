#!/usr/bin/env bash
# Renders the dialog from the demo host over the sample database, on a private Xvfb, and saves
# a picture of each page: build/windows/screenshots/page-1.png (quick search) and page-2.png
# (conditions).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build/windows/screenshots"
mkdir -p "$OUT"
unset DISPLAY
bash "$ROOT/scripts/demo.sh" --screenshot-pages "$OUT/page"
ls -l "$OUT"
