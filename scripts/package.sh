#!/usr/bin/env bash
# package.sh [--no-build] [--arch win32|win64] [OUT_DIR]: builds the Windows programs and makes
# the release a shop installs, in OUT_DIR (default build/release), once per build (both unless
# --arch names one; ARCH is win32 from build/windows, win64 from build/windows64):
#
#   Vandrel-VERSION-ARCH.zip          stripped Vandrel.dll, OmbrixServer.dll and the checking
#                                     program VandrelCheck.exe, a sample OmbrixServer.ini, the
#                                     host declarations (C, Pascal, C#), the import libraries
#                                     (lib/Vandrel.lib for MSVC, lib/libVandrel.dll.a for
#                                     mingw-w64), the PRODUCT table for SQLite and PostgreSQL,
#                                     sample tills (C, C#, Pascal), the install guide, the
#                                     server's reference (from server/README.md), the licence
#                                     and third-party notices
#   Vandrel-VERSION-ARCH-debug.zip    the debug information of the three programs (NAME.debug),
#   Vandrel-VERSION-ARCH-debug/       also unpacked: each stripped program names its file
#                                     through a debug link, so a debugger reads a crash report
#
# A host loads the DLLs of its own bitness: a 32-bit till the win32 release, a 64-bit one the
# win64 release. --no-build packages what the build trees' bin folders already hold.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

BUILD=1
ARCHES="win32 win64"
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) BUILD=0; shift ;;
        --arch) ARCHES="$2"; shift 2 ;;
        *) break ;;
    esac
done
OUT="${1:-$ROOT/build/release}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

VERSION="$(sed -n 's/^project(Vandrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$VERSION" ] || { echo "package: no project version in CMakeLists.txt" >&2; exit 1; }
[ "$BUILD" = 0 ] || bash scripts/setup.sh

STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT

# Text files with Windows line ends, so any editor on a till shows them right.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }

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

# package ARCH PRESET TOOL_PREFIX: one release from one build tree.
package() {
    local arch="$1" preset="$2" objcopy="$3-objcopy"
    local name="Vandrel-$VERSION-$arch" bin="$ROOT/build/$preset/bin"
    if [ "$BUILD" = 1 ]; then
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$(nproc)" --target Vandrel OmbrixServer VandrelCheck VandrelImportLibraries
    fi
    local pkg="$STAGE/$name" debug="$STAGE/$name-debug" dll f lib
    mkdir -p "$pkg/include" "$pkg/lib" "$pkg/samples" "$debug"

    # Debug information to its own file; the shipped program keeps only a link to it (name and CRC).
    for dll in Vandrel.dll OmbrixServer.dll VandrelCheck.exe; do
        [ -f "$bin/$dll" ] || { echo "package: $bin/$dll is missing: build first" >&2; exit 1; }
        "$objcopy" --only-keep-debug "$bin/$dll" "$debug/$dll.debug"
        (cd "$debug" && "$objcopy" --strip-all --add-gnu-debuglink="$dll.debug" "$bin/$dll" "$pkg/$dll")
    done

    crlf package/INSTALL.txt "$pkg/INSTALL.txt"
    crlf package/OmbrixServer.ini "$pkg/OmbrixServer.ini"
    crlf LICENSE.txt "$pkg/LICENSE.txt"
    crlf package/THIRD-PARTY-NOTICES.txt "$pkg/THIRD-PARTY-NOTICES.txt"
    for f in Vandrel.h Vandrel.pas Vandrel.cs; do crlf "include/$f" "$pkg/include/$f"; done
    for f in PRODUCT.sqlite.sql PRODUCT.postgresql.sql PRODUCT-version.postgresql.sql; do crlf "package/$f" "$pkg/$f"; done
    for f in Till.c Till.cs Till.pas; do crlf "samples/$f" "$pkg/samples/$f"; done
    for lib in Vandrel.lib libVandrel.dll.a; do
        [ -f "$bin/$lib" ] || { echo "package: $bin/$lib is missing: build first" >&2; exit 1; }
        cp "$bin/$lib" "$pkg/lib/$lib"
    done
    crlf "$STAGE/OmbrixServer-reference.txt" "$pkg/OmbrixServer-reference.txt"

    rm -rf "${OUT:?}/$name.zip" "$OUT/$name-debug.zip" "$OUT/$name-debug"
    (cd "$STAGE" && cmake -E tar cf "$OUT/$name.zip" --format=zip "$name")
    (cd "$STAGE" && cmake -E tar cf "$OUT/$name-debug.zip" --format=zip "$name-debug")
    cp -r "$debug" "$OUT/$name-debug"
    for dll in Vandrel.dll OmbrixServer.dll VandrelCheck.exe; do echo "package: $arch $dll $(stat -c %s "$pkg/$dll") bytes"; done
    echo "package: $OUT/$name.zip ($(stat -c %s "$OUT/$name.zip") bytes)"
    echo "package: $OUT/$name-debug.zip ($(stat -c %s "$OUT/$name-debug.zip") bytes)"
}

for arch in $ARCHES; do
    case "$arch" in
        win32) package win32 windows i686-w64-mingw32 ;;
        win64) package win64 windows64 x86_64-w64-mingw32 ;;
        *) echo "package: unknown build $arch (win32 or win64)" >&2; exit 1 ;;
    esac
done
