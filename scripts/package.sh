#!/usr/bin/env bash
# package.sh [--no-build] [OUT_DIR]: builds the Windows DLLs and makes the release a shop
# installs, in OUT_DIR (default build/release):
#
#   Vandrel-VERSION-win32.zip         stripped Vandrel.dll, OmbrixServer.dll and the checking
#                                     program VandrelCheck.exe, a sample OmbrixServer.ini, the
#                                     host declarations (C, Pascal, C#), the import libraries
#                                     (lib/Vandrel.lib for MSVC, lib/libVandrel.dll.a for
#                                     mingw-w64), the PRODUCT table for SQLite and PostgreSQL,
#                                     sample tills (C, C#, Pascal), the install guide, the
#                                     server's reference (from server/README.md), the licence
#                                     and third-party notices
#   Vandrel-VERSION-win32-debug.zip   the debug information of the three programs (NAME.debug),
#   Vandrel-VERSION-win32-debug/      also unpacked: each stripped program names its file
#                                     through a debug link, so a debugger reads a crash report
#
# --no-build packages what build/windows/bin already holds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

BUILD=1
if [ "${1:-}" = "--no-build" ]; then BUILD=0; shift; fi
OUT="${1:-$ROOT/build/release}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

if [ "$BUILD" = 1 ]; then
    bash scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target Vandrel OmbrixServer VandrelCheck VandrelImportLibraries
fi

VERSION="$(sed -n 's/^project(Vandrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$VERSION" ] || { echo "package: no project version in CMakeLists.txt" >&2; exit 1; }
NAME="Vandrel-$VERSION-win32"
BIN="$ROOT/build/windows/bin"
OBJCOPY="${OBJCOPY:-i686-w64-mingw32-objcopy}"

STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT
PKG="$STAGE/$NAME"
DEBUG="$STAGE/$NAME-debug"
mkdir -p "$PKG/include" "$PKG/lib" "$PKG/samples" "$DEBUG"

# Debug information to its own file; the shipped DLL keeps only a link to it (name and CRC).
for dll in Vandrel.dll OmbrixServer.dll VandrelCheck.exe; do
    [ -f "$BIN/$dll" ] || { echo "package: $BIN/$dll is missing: build first" >&2; exit 1; }
    "$OBJCOPY" --only-keep-debug "$BIN/$dll" "$DEBUG/$dll.debug"
    (cd "$DEBUG" && "$OBJCOPY" --strip-all --add-gnu-debuglink="$dll.debug" "$BIN/$dll" "$PKG/$dll")
done

# Text files with Windows line ends, so any editor on a till shows them right.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
crlf package/INSTALL.txt "$PKG/INSTALL.txt"
crlf package/OmbrixServer.ini "$PKG/OmbrixServer.ini"
crlf LICENSE.txt "$PKG/LICENSE.txt"
crlf package/THIRD-PARTY-NOTICES.txt "$PKG/THIRD-PARTY-NOTICES.txt"
for f in Vandrel.h Vandrel.pas Vandrel.cs; do crlf "include/$f" "$PKG/include/$f"; done
for f in PRODUCT.sqlite.sql PRODUCT.postgresql.sql; do crlf "package/$f" "$PKG/$f"; done
for f in Till.c Till.cs Till.pas; do crlf "samples/$f" "$PKG/samples/$f"; done
for lib in Vandrel.lib libVandrel.dll.a; do
    [ -f "$BIN/$lib" ] || { echo "package: $BIN/$lib is missing: build first" >&2; exit 1; }
    cp "$BIN/$lib" "$PKG/lib/$lib"
done

# The operator's reference: the sections of server/README.md on the settings, what a request
# may do and how long, a catalogue being written, the request log and the database server, as
# they stand, links to other sections made plain text.
server_reference() {
    awk '/^## / { section = ($0 ~ /^## (Settings file|Request log|Over ODBC)/); keep = section }
         /^### / { keep = ($0 !~ /^### The test bed/) &&
                          (section || $0 ~ /^### (What a text may do|Bounded requests|A catalogue being written)/) }
         keep' server/README.md | sed 's/\[\([^]]*\)\](#[^)]*)/\1/g'
}
{
    printf 'OmbrixServer.dll: the reference application server, operator'"'"'s reference\n'
    printf '==============================================================\n\n'
    server_reference
} > "$STAGE/OmbrixServer-reference.txt"
for section in "## Settings file" "## Request log" "## Over ODBC"; do
    grep -q "^$section" "$STAGE/OmbrixServer-reference.txt" ||
        { echo "package: server/README.md has no section \"$section\"" >&2; exit 1; }
done
crlf "$STAGE/OmbrixServer-reference.txt" "$PKG/OmbrixServer-reference.txt"

rm -rf "${OUT:?}/$NAME.zip" "$OUT/$NAME-debug.zip" "$OUT/$NAME-debug"
(cd "$STAGE" && cmake -E tar cf "$OUT/$NAME.zip" --format=zip "$NAME")
(cd "$STAGE" && cmake -E tar cf "$OUT/$NAME-debug.zip" --format=zip "$NAME-debug")
cp -r "$DEBUG" "$OUT/$NAME-debug"
for dll in Vandrel.dll OmbrixServer.dll VandrelCheck.exe; do echo "package: $dll $(stat -c %s "$PKG/$dll") bytes"; done
echo "package: $OUT/$NAME.zip ($(stat -c %s "$OUT/$NAME.zip") bytes)"
echo "package: $OUT/$NAME-debug.zip ($(stat -c %s "$OUT/$NAME-debug.zip") bytes)"
