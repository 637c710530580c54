#!/usr/bin/env bash
# install-check.sh [ZIP]: installs the release package (made now by package.sh from the built
# programs, unless ZIP is given) into a fresh, empty 32-bit Wine prefix the way its INSTALL.txt
# says. The shop's products come as a CSV file, loaded into a new SQLite database with the
# checking program's documented command; the checking program must then find every line OK.
# A plain C till program built from the package's Vandrel.h and import library alone (once
# through each import library) opens the dialog and presses OK, and must get the first
# product's ID; the package's sample C till, run before the server is registered, must report
# the failure it catches. Broken set-ups (server not registered, database missing, a column
# missing, a column of the wrong type, code page 1252) must each give the checking program's
# FAIL line and a non-zero exit. Then the server is unregistered, and the prefix must hold no
# registration of it. Runs on its own X display and wineserver, so it can run beside other tests.
#
# VANDREL_INSTALL_CHECK_ARCH picks the release: win32 (the default) into a 32-bit prefix, or
# win64 into a 64-bit prefix (the till in C:\Till64, the server in C:\Ombrix64, registered by
# System32's regsvr32). For win64, when the 32-bit build is there too (and no ZIP is given), the
# 32-bit release then goes beside it into the same prefix (C:\Till, C:\Ombrix, registered by
# SysWOW64's regsvr32 in the 32-bit view of the registry under the same class): the 64-bit till
# must reach the 64-bit server and the 32-bit till the 32-bit one, and the 32-bit till must go on
# working once the 64-bit server is unregistered.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ARCH="${VANDREL_INSTALL_CHECK_ARCH:-win32}"
WORK="${VANDREL_INSTALL_CHECK_DIR:-$ROOT/build/windows/install-check}"
CLSID="{91B18300-0B0F-4070-A42F-F4D7C4F1C390}"

fail() { echo "install check: $*" >&2; exit 1; }
step() { echo "install check: $*"; }

# The release's tools, folders and regsvr32 (on 64-bit Windows System32's is the 64-bit one).
case "$ARCH" in
    win32) TOOLS=i686-w64-mingw32 TILL='C:\Till' OMBRIX='C:\Ombrix' REGSVR32='C:\windows\system32\regsvr32.exe'
           LARGE_ADDRESS=(-Wl,--large-address-aware) ;;
    win64) TOOLS=x86_64-w64-mingw32 TILL='C:\Till64' OMBRIX='C:\Ombrix64' REGSVR32='C:\windows\system32\regsvr32.exe'
           LARGE_ADDRESS=() ;;
    *) fail "unknown release $ARCH (win32 or win64)" ;;
esac
SIDE_BY_SIDE=0
if [ "$ARCH" = win64 ] && [ -z "${1:-}" ] && [ -f "$ROOT/build/windows/bin/Vandrel.dll" ] &&
    [ -f "$ROOT/build/windows/bin/OmbrixServer.dll" ]; then
    SIDE_BY_SIDE=1
elif [ "$ARCH" = win64 ]; then
    step "no 32-bit build (or a ZIP given): the side-by-side registration is not checked"
fi

rm -rf "$WORK"
mkdir -p "$WORK"
ZIP="${1:-}"
if [ -z "$ZIP" ]; then
    bash "$ROOT/scripts/package.sh" --no-build --arch "$ARCH" "$WORK/release" >/dev/null
    ZIP="$(ls "$WORK"/release/Vandrel-*-"$ARCH".zip)"
fi
ZIP="$(cd "$(dirname "$ZIP")" && pwd)/$(basename "$ZIP")"

step "unpacking $(basename "$ZIP")"
mkdir -p "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$ZIP")
PKG="$(ls -d "$WORK"/unpacked/Vandrel-*-"$ARCH")"
expected_files="INSTALL.txt LICENSE.txt OmbrixServer-reference.txt OmbrixServer.dll OmbrixServer.ini PRODUCT-version.postgresql.sql PRODUCT.postgresql.sql PRODUCT.sqlite.sql THIRD-PARTY-NOTICES.txt Vandrel.dll VandrelCheck.exe include/Vandrel.cs include/Vandrel.h include/Vandrel.pas lib/Vandrel.lib lib/libVandrel.dll.a samples/Till.c samples/Till.cs samples/Till.pas"
actual_files="$(cd "$PKG" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
[ "$actual_files" = "$expected_files" ] || fail "the package holds [$actual_files], expected [$expected_files]"
for dll in Vandrel.dll OmbrixServer.dll VandrelCheck.exe; do
    sections="$("$TOOLS-objdump" -h "$PKG/$dll")"
    if grep -q ' \.debug_' <<<"$sections"; then fail "$dll still carries debug information"; fi
    grep -q ' \.gnu_debuglink' <<<"$sections" || fail "$dll has no link to its debug file"
    step "$dll: $(stat -c %s "$PKG/$dll") bytes"
done

# What the shop brings: its till program (plain C, built from the package's header and import
# library alone, large-address-aware as the guide asks; once through each import library) and
# its products as CSV. Made before the prefix, so that Wine's commands then run back to back.
SHOP="$WORK/shop"
mkdir -p "$SHOP"
bash "$ROOT/scripts/make-sample-db.sh" "$SHOP/sample.db" 300 >/dev/null
first_id="$(sqlite3 "$SHOP/sample.db" 'SELECT MIN(PROD_ID) FROM PRODUCT')"
[ -n "$first_id" ] || fail "the sample database has no products"
sqlite3 -csv -header "$SHOP/sample.db" 'SELECT * FROM PRODUCT' > "$SHOP/products.csv"
till_flags=(-std=c99 -O2 -Wall -Wextra -Werror -I "$PKG/include" "${LARGE_ADDRESS[@]}" -static)
"$TOOLS-gcc" "${till_flags[@]}" "$ROOT/tests/release/InstallCheckHost.c" -o "$SHOP/Till.exe" \
    "$PKG/lib/libVandrel.dll.a" -lole32
"$TOOLS-gcc" "${till_flags[@]}" "$ROOT/tests/release/InstallCheckHost.c" -o "$SHOP/TillMsvcLib.exe" \
    "$PKG/lib/Vandrel.lib" -lole32
"$TOOLS-gcc" "${till_flags[@]}" "$PKG/samples/Till.c" -o "$SHOP/SampleTill.exe" \
    "$PKG/lib/libVandrel.dll.a" -lole32
for exe in Till.exe TillMsvcLib.exe SampleTill.exe; do
    imports="$("$TOOLS-objdump" -p "$SHOP/$exe")"
    grep -q "DLL Name: Vandrel.dll" <<<"$imports" || fail "$exe does not import Vandrel.dll"
done
# The broken catalogues the checking program must find: a column missing, a column of the wrong type.
sqlite3 "$SHOP/missing-column.db" < "$PKG/PRODUCT.sqlite.sql"
sqlite3 "$SHOP/missing-column.db" "ATTACH '$SHOP/sample.db' AS s; INSERT INTO PRODUCT SELECT * FROM s.PRODUCT;
                                    ALTER TABLE PRODUCT DROP COLUMN UNITNAME;"
sed 's/^\( *PACK1_QTY *\)DOUBLE PRECISION/\1VARCHAR(10)/' "$PKG/PRODUCT.sqlite.sql" | sqlite3 "$SHOP/wrong-type.db"
sqlite3 "$SHOP/wrong-type.db" "ATTACH '$SHOP/sample.db' AS s; INSERT INTO PRODUCT SELECT * FROM s.PRODUCT;"

# A new, empty prefix with only Wine's own settings for unattended runs (no crash dialog,
# unmanaged windows).
export WINEPREFIX="$WORK/prefix" WINEARCH="$ARCH" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source "$ROOT/scripts/display.sh"
unset DISPLAY
start_private_display
trap stop_private_display EXIT
step "creating a fresh prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# The registry view of this release's server (a 32-bit prefix has one view), and whether a key
# is in any view.
VIEW=""
[ "$ARCH" = win64 ] && VIEW=/reg:64
registered() {
    if [ "$ARCH" = win64 ]; then
        wine reg query "HKCR\\$1" /reg:64 >/dev/null 2>&1 || wine reg query "HKCR\\$1" /reg:32 >/dev/null 2>&1
    else
        wine reg query "HKCR\\$1" >/dev/null 2>&1
    fi
}
if registered Ombrix.OmbrixCore || registered "CLSID\\$CLSID"; then fail "the fresh prefix already knows the server"; fi

# The guide's steps 1 and 2: the dialog and the checking program beside the host, the server in
# a folder of its own with its settings pointed at the database.
DRIVE="$WINEPREFIX/drive_c"
TILL_DIR="$DRIVE/${TILL#C:\\}" OMBRIX_DIR="$DRIVE/${OMBRIX#C:\\}"
mkdir -p "$TILL_DIR" "$OMBRIX_DIR" "$DRIVE/Data"
cp "$SHOP/Till.exe" "$SHOP/TillMsvcLib.exe" "$SHOP/SampleTill.exe" "$PKG/Vandrel.dll" "$PKG/VandrelCheck.exe" "$TILL_DIR/"
cp "$SHOP/products.csv" "$SHOP/missing-column.db" "$SHOP/wrong-type.db" "$DRIVE/Data/"
cp "$PKG/OmbrixServer.dll" "$PKG/OmbrixServer.ini" "$OMBRIX_DIR/"
use_database() { sed -i "s|^Database=.*|Database=C:\\\\Data\\\\$1\r|" "$OMBRIX_DIR/OmbrixServer.ini"; }
use_database products.db

# The checking program, as the guide runs it from the till's folder (code page 950 unless told).
check_output=""
run_check() {
    local locale="$1"; shift
    check_output="$(cd "$TILL_DIR" && LC_ALL="$locale" timeout 60 wine "$TILL\\VandrelCheck.exe" "$@" 2>/dev/null | tr -d '\r')"
}
# A broken set-up: the checking program exits non-zero with a FAIL line that names it.
expect_fail() {
    local what="$1" line="$2" locale="${3:-zh_TW.UTF-8}"
    if run_check "$locale" "$TILL\\Till.exe"; then fail "the checking program passed $what: $check_output"; fi
    grep -F "FAIL  $line" <<<"$check_output" | grep -q "^FAIL" || fail "the checking program did not report $what [$line]: $check_output"
    step "checking program: $what reported"
}

step "before registering: the checking program and the sample till must report the missing server"
expect_fail "an unregistered server" "registration: Ombrix.OmbrixCore is not registered"
got="$(cd "$TILL_DIR" && LC_ALL=zh_TW.UTF-8 timeout 60 wine "$TILL\\SampleTill.exe" 2>/dev/null | tr -d '\r')" && status=0 || status=$?
[ "$status" = 2 ] && [ "$got" = "failure: Invalid class string" ] ||
    fail "the sample till printed [$got] with exit $status, expected [failure: Invalid class string] with exit 2"

step "registering the server"
wine "$REGSVR32" /s "$OMBRIX\\OmbrixServer.dll" >/dev/null 2>&1 || fail "regsvr32 failed"
inproc="$(wine reg query "HKCR\\CLSID\\$CLSID\\InprocServer32" /ve $VIEW 2>/dev/null | tr -d '\r')"
grep -qiF "$OMBRIX\\OmbrixServer.dll" <<<"$inproc" || fail "the server is not registered with its path: $inproc"

expect_fail "a missing database" "database: C:\\Data\\products.db does not exist"
step "loading the products from CSV with the checking program"
loaded="$(cd "$TILL_DIR" && timeout 60 wine "$TILL\\VandrelCheck.exe" /load 'C:\Data\products.csv' 'C:\Data\products.db' 2>/dev/null | tr -d '\r')" ||
    fail "the load failed: $loaded"
[ "$loaded" = 'loaded 300 products into C:\Data\products.db' ] || fail "the load printed [$loaded]"
[ "$(sqlite3 "$DRIVE/Data/products.db" 'SELECT MIN(PROD_ID), COUNT(*) FROM PRODUCT')" = "$first_id|300" ] ||
    fail "the loaded database does not hold the sample's products"

step "the checking program on the installed till"
run_check zh_TW.UTF-8 "$TILL\\Till.exe" || fail "the checking program failed: $check_output"
printf '%s\n' "$check_output" | sed 's/^/    /'
not_ok="$(grep -v -e '^OK  ' -e '^everything the dialog needs is there$' <<<"$check_output" || true)"
[ -z "$not_ok" ] || fail "the checking program found more than OK: $not_ok"

for till in Till.exe TillMsvcLib.exe; do
    step "opening the dialog from $till and pressing OK"  # code page 950, as the guide says
    got="$(cd "$TILL_DIR" && LC_ALL=zh_TW.UTF-8 timeout 90 wine "$TILL\\$till" 2>/dev/null | tr -d '\r')" ||
        fail "the till program failed: $got"
    [ "$got" = "codepage=950 result=-1 id=$first_id failure=[]" ] ||
        fail "$till printed [$got], expected [codepage=950 result=-1 id=$first_id failure=[]]"
done
[ -f "$TILL_DIR/FormSearch.ini" ] || fail "the dialog wrote no FormSearch.ini beside the host"
grep -q "SELECT First 10 Skip 0 \* FROM PRODUCT" "$OMBRIX_DIR/requests.log" ||
    fail "the server's request log beside it holds no request of the dialog"

expect_fail "code page 1252" "code page: the ANSI code page is 1252, not 950" en_US.UTF-8
use_database missing-column.db
expect_fail "a missing column" "table PRODUCT: there is no column UNITNAME"
use_database wrong-type.db
expect_fail "a column of the wrong type" "table PRODUCT: the column PACK1_QTY is of type String"
# A catalogue without the index of PROD_NAME works, slower: a warning, not a failure.
cp "$DRIVE/Data/products.db" "$DRIVE/Data/no-index.db"
sqlite3 "$DRIVE/Data/no-index.db" "DROP INDEX PRODUCT_NAME"
use_database no-index.db
run_check zh_TW.UTF-8 "$TILL\\Till.exe" || fail "the checking program failed on a missing index: $check_output"
grep -q "^WARN  indexes: no index begins with PROD_NAME" <<<"$check_output" ||
    fail "the checking program did not warn of the missing index: $check_output"
step "checking program: a missing index warned of"
use_database products.db

# A 32-bit till beside the 64-bit one: the 32-bit release's dialog and server in their own
# folders, the server registered by SysWOW64's regsvr32 in the 32-bit view under the same class.
# Each till must reach its own server (each server's request log shows it), and the 32-bit one
# must go on working once the 64-bit server is unregistered.
run_till() {  # till folder (Windows path), server folder (Unix path): the dialog opened and OK pressed
    local got
    rm -f "$2/requests.log"
    got="$(cd "$DRIVE/${1#C:\\}" && LC_ALL=zh_TW.UTF-8 timeout 90 wine "$1\\Till.exe" 2>/dev/null | tr -d '\r')" ||
        fail "the till in $1 failed: $got"
    [ "$got" = "codepage=950 result=-1 id=$first_id failure=[]" ] || fail "the till in $1 printed [$got]"
    grep -q "SELECT First 10 Skip 0 \* FROM PRODUCT" "$2/requests.log" 2>/dev/null ||
        fail "the till in $1 did not reach the server in $2"
}
if [ "$SIDE_BY_SIDE" = 1 ]; then
    bash "$ROOT/scripts/package.sh" --no-build --arch win32 "$WORK/release" >/dev/null
    (cd "$WORK/unpacked" && cmake -E tar xf "$(ls "$WORK"/release/Vandrel-*-win32.zip)")
    PKG32="$(ls -d "$WORK"/unpacked/Vandrel-*-win32)"
    i686-w64-mingw32-gcc -std=c99 -O2 -Wall -Wextra -Werror -I "$PKG32/include" -Wl,--large-address-aware -static \
        "$ROOT/tests/release/InstallCheckHost.c" -o "$SHOP/Till32.exe" "$PKG32/lib/libVandrel.dll.a" -lole32
    mkdir -p "$DRIVE/Till" "$DRIVE/Ombrix"
    cp "$SHOP/Till32.exe" "$DRIVE/Till/Till.exe"
    cp "$PKG32/Vandrel.dll" "$DRIVE/Till/"
    cp "$PKG32/OmbrixServer.dll" "$PKG32/OmbrixServer.ini" "$DRIVE/Ombrix/"
    sed -i 's|^Database=.*|Database=C:\\Data\\products.db\r|' "$DRIVE/Ombrix/OmbrixServer.ini"
    step "side by side: registering the 32-bit server with SysWOW64's regsvr32"
    wine 'C:\windows\syswow64\regsvr32.exe' /s 'C:\Ombrix\OmbrixServer.dll' >/dev/null 2>&1 || fail "the 32-bit regsvr32 failed"
    inproc="$(wine reg query "HKCR\\CLSID\\$CLSID\\InprocServer32" /ve /reg:32 2>/dev/null | tr -d '\r')"
    grep -qiF 'C:\Ombrix\OmbrixServer.dll' <<<"$inproc" || fail "the 32-bit server is not in the 32-bit view: $inproc"
    inproc="$(wine reg query "HKCR\\CLSID\\$CLSID\\InprocServer32" /ve /reg:64 2>/dev/null | tr -d '\r')"
    grep -qiF "$OMBRIX\\OmbrixServer.dll" <<<"$inproc" || fail "the 64-bit server's registration changed: $inproc"
    step "side by side: the 64-bit till reaches the 64-bit server, the 32-bit till the 32-bit one"
    run_till "$TILL" "$OMBRIX_DIR"
    [ ! -f "$DRIVE/Ombrix/requests.log" ] || fail "the 64-bit till reached the 32-bit server"
    rm -f "$OMBRIX_DIR/requests.log"
    run_till 'C:\Till' "$DRIVE/Ombrix"
    [ ! -f "$OMBRIX_DIR/requests.log" ] || fail "the 32-bit till reached the 64-bit server"
fi

step "unregistering the server"
wine "$REGSVR32" /s /u "$OMBRIX\\OmbrixServer.dll" >/dev/null 2>&1 || fail "regsvr32 /u failed"
if [ "$SIDE_BY_SIDE" = 1 ]; then
    step "side by side: the 32-bit till keeps its server; then it is unregistered too"
    run_till 'C:\Till' "$DRIVE/Ombrix"
    wine 'C:\windows\syswow64\regsvr32.exe' /s /u 'C:\Ombrix\OmbrixServer.dll' >/dev/null 2>&1 || fail "the 32-bit regsvr32 /u failed"
fi
if registered Ombrix.OmbrixCore || registered "CLSID\\$CLSID"; then fail "the server is still registered"; fi
wineserver -w  # the registry is on disk once the server has gone
if grep -il -e "$CLSID" -e "Ombrix" "$WINEPREFIX"/*.reg; then fail "the prefix's registry still names the server"; fi
step "passed"
