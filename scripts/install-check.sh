#!/usr/bin/env bash
# install-check.sh [ZIP]: installs the release package (made now by package.sh from the built
# DLLs, unless ZIP is given) into a fresh, empty 32-bit Wine prefix the way its INSTALL.txt
# says, with a small sample database; a plain C till program built from the package's
# Vandrel.h alone then opens the dialog and presses OK, and must get the first product's ID.
# Then the server is unregistered, and the prefix must hold no registration of it.
# Runs on its own X display and wineserver, so it can run beside other tests.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="${VANDREL_INSTALL_CHECK_DIR:-$ROOT/build/windows/install-check}"
CLSID="{91B18300-0B0F-4070-A42F-F4D7C4F1C390}"

fail() { echo "install check: $*" >&2; exit 1; }
step() { echo "install check: $*"; }

rm -rf "$WORK"
mkdir -p "$WORK"
ZIP="${1:-}"
if [ -z "$ZIP" ]; then
    bash "$ROOT/scripts/package.sh" --no-build "$WORK/release" >/dev/null
    ZIP="$(ls "$WORK"/release/Vandrel-*-win32.zip)"
fi
ZIP="$(cd "$(dirname "$ZIP")" && pwd)/$(basename "$ZIP")"

step "unpacking $(basename "$ZIP")"
mkdir -p "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$ZIP")
PKG="$(ls -d "$WORK"/unpacked/Vandrel-*-win32)"
expected_files="INSTALL.txt LICENSE.txt OmbrixServer.dll OmbrixServer.ini THIRD-PARTY-NOTICES.txt Vandrel.dll include/Vandrel.cs include/Vandrel.h include/Vandrel.pas"
actual_files="$(cd "$PKG" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
[ "$actual_files" = "$expected_files" ] || fail "the package holds [$actual_files], expected [$expected_files]"
for dll in Vandrel.dll OmbrixServer.dll; do
    sections="$(i686-w64-mingw32-objdump -h "$PKG/$dll")"
    if grep -q ' \.debug_' <<<"$sections"; then fail "$dll still carries debug information"; fi
    grep -q ' \.gnu_debuglink' <<<"$sections" || fail "$dll has no link to its debug file"
    step "$dll: $(stat -c %s "$PKG/$dll") bytes"
done

# What the shop brings: its till program (plain C, built from the package's header alone) and
# its database. Made before the prefix, so that Wine's commands then run back to back.
SHOP="$WORK/shop"
mkdir -p "$SHOP"
bash "$ROOT/scripts/make-sample-db.sh" "$SHOP/products.db" 300 >/dev/null
first_id="$(sqlite3 "$SHOP/products.db" 'SELECT MIN(PROD_ID) FROM PRODUCT')"
[ -n "$first_id" ] || fail "the sample database has no products"
i686-w64-mingw32-gcc -std=c99 -O2 -Wall -Wextra -Werror -I "$PKG/include" \
    "$ROOT/tests/release/InstallCheckHost.c" -o "$SHOP/Till.exe" -static -lole32

# A new, empty prefix with only Wine's own settings for unattended runs (no crash dialog,
# unmanaged windows).
export WINEPREFIX="$WORK/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source "$ROOT/scripts/display.sh"
unset DISPLAY
start_private_display
trap stop_private_display EXIT
step "creating a fresh prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
registered() { wine reg query "HKCR\\$1" >/dev/null 2>&1; }
if registered Ombrix.OmbrixCore || registered "CLSID\\$CLSID"; then fail "the fresh prefix already knows the server"; fi

# The guide's steps 1 and 2: the dialog beside the host, the server in a folder of its own
# with its settings pointed at the database.
DRIVE="$WINEPREFIX/drive_c"
mkdir -p "$DRIVE/Till" "$DRIVE/Ombrix" "$DRIVE/Data"
cp "$SHOP/Till.exe" "$PKG/Vandrel.dll" "$DRIVE/Till/"
cp "$SHOP/products.db" "$DRIVE/Data/"
cp "$PKG/OmbrixServer.dll" "$PKG/OmbrixServer.ini" "$DRIVE/Ombrix/"
sed -i 's|^Database=.*|Database=C:\\Data\\products.db\r|' "$DRIVE/Ombrix/OmbrixServer.ini"
step "registering the server"
wine regsvr32 /s 'C:\Ombrix\OmbrixServer.dll' >/dev/null 2>&1 || fail "regsvr32 failed"
inproc="$(wine reg query "HKCR\\CLSID\\$CLSID\\InprocServer32" /ve 2>/dev/null | tr -d '\r')"
grep -qi 'C:\\Ombrix\\OmbrixServer.dll' <<<"$inproc" || fail "the server is not registered with its path: $inproc"

step "opening the dialog from the till and pressing OK"  # code page 950, as the guide says
got="$(cd "$DRIVE/Till" && LC_ALL=zh_TW.UTF-8 timeout 90 wine 'C:\Till\Till.exe' 2>/dev/null | tr -d '\r')" || fail "the till program failed: $got"
[ "$got" = "codepage=950 result=-1 id=$first_id" ] ||
    fail "the till program printed [$got], expected [codepage=950 result=-1 id=$first_id]"
[ -f "$DRIVE/Till/FormSearch.ini" ] || fail "the dialog wrote no FormSearch.ini beside the host"
grep -q "SELECT First 10 Skip 0 \* FROM PRODUCT" "$DRIVE/Ombrix/requests.log" ||
    fail "the server's request log beside it holds no request of the dialog"

step "unregistering the server"
wine regsvr32 /s /u 'C:\Ombrix\OmbrixServer.dll' >/dev/null 2>&1 || fail "regsvr32 /u failed"
if registered Ombrix.OmbrixCore || registered "CLSID\\$CLSID"; then fail "the server is still registered"; fi
wineserver -w  # the registry is on disk once the server has gone
if grep -il -e "$CLSID" -e "Ombrix" "$WINEPREFIX"/*.reg; then fail "the prefix's registry still names the server"; fi
step "passed"
