#!/usr/bin/env bash
# package.sh [--no-build] [OUT_DIR]: builds the Windows DLLs and makes the release a shop
# installs, in OUT_DIR (default build/release):
#
#   Vandrel-VERSION-win32.zip         stripped Vandrel.dll and OmbrixServer.dll, a sample
#                                     OmbrixServer.ini, the host declarations (C, Pascal, C#),
#                                     the install guide, the licence and third-party notices
#   Vandrel-VERSION-win32-debug.zip   the debug information of both DLLs (NAME.dll.debug),
#   Vandrel-VERSION-win32-debug/      also unpacked: each stripped DLL names its file through
#                                     a debug link, so a debugger reads a shop's crash report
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
    cmake --build --preset windows -j "$(nproc)" --target Vandrel OmbrixServer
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
mkdir -p "$PKG/include" "$DEBUG"

# Debug information to its own file; the shipped DLL keeps only a link to it (name and CRC).
for dll in Vandrel.dll OmbrixServer.dll; do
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

rm -rf "${OUT:?}/$NAME.zip" "$OUT/$NAME-debug.zip" "$OUT/$NAME-debug"
(cd "$STAGE" && cmake -E tar cf "$OUT/$NAME.zip" --format=zip "$NAME")
(cd "$STAGE" && cmake -E tar cf "$OUT/$NAME-debug.zip" --format=zip "$NAME-debug")
cp -r "$DEBUG" "$OUT/$NAME-debug"
for dll in Vandrel.dll OmbrixServer.dll; do echo "package: $dll $(stat -c %s "$PKG/$dll") bytes"; done
echo "package: $OUT/$NAME.zip ($(stat -c %s "$OUT/$NAME.zip") bytes)"
echo "package: $OUT/$NAME-debug.zip ($(stat -c %s "$OUT/$NAME-debug.zip") bytes)"
