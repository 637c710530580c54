#!/usr/bin/env bash
# Installs everything a fresh Debian machine needs to build, run and test Vandrel:
# the i386 architecture, Wine with its 32-bit and 64-bit parts, the mingw-w64 cross compilers
# for both (i686, x86_64), zlib for mingw, Xvfb, xauth, a CJK font, ImageMagick for screenshots,
# clang with libFuzzer for the packet decoder's fuzz target, SQLite's amalgamation built from
# Debian's source package, and for the reference server's ODBC backend PostgreSQL 15 with the
# driver manager and psqlODBC driver of each bitness that Wine's odbc32 hands on to (sqlite3
# copies the sample rows into it), python3 for the test bed's proxy that makes a network go
# silent, and for the release's host declarations and import libraries Free Pascal and Mono's C#
# compiler (a syntax and type check of Vandrel.pas and Vandrel.cs) and llvm-dlltool (Vandrel.lib).
# Idempotent: does nothing when all is already there.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${VANDREL_CACHE:-$ROOT/build/third_party}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

PACKAGES=(wine wine32:i386 wine64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev xvfb xauth
          fonts-wqy-microhei imagemagick googletest tcl ninja-build cmake
          dpkg-dev file binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 libsqlite3-dev zlib1g-dev
          clang libclang-rt-14-dev
          postgresql-15 unixodbc:i386 odbc-postgresql:i386 libodbc2:amd64 odbc-postgresql:amd64 sqlite3 python3
          fp-compiler mono-mcs llvm-14)

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

install_packages() {
    local missing
    missing="$(missing_packages)"
    [ -z "$missing" ] && return 0
    echo "setup: installing:" $missing
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get update -qq
    # The tests make a cluster of their own: no system-wide one to create (and start).
    if echo "$missing" | grep -qw postgresql-15; then
        $SUDO mkdir -p /etc/postgresql-common/createcluster.d
        echo "create_main_cluster = false" | $SUDO tee /etc/postgresql-common/createcluster.d/vandrel.conf >/dev/null
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing \
        >/tmp/vandrel-setup-apt.log 2>&1 || { cat /tmp/vandrel-setup-apt.log; exit 1; }
}

enable_source_lists() {
    local f=/etc/apt/sources.list.d/debian.sources
    if [ -f "$f" ] && ! grep -q "^Types:.*deb-src" "$f"; then
        $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
        $SUDO apt-get update -qq
    elif [ ! -f "$f" ] && ! grep -rqs "^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
        grep -h "^deb " /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' \
            | $SUDO tee /etc/apt/sources.list.d/vandrel-src.list >/dev/null
        $SUDO apt-get update -qq
    fi
}

# The amalgamation (sqlite3.c/sqlite3.h) is generated from Debian's source package and kept in
# the cache; it is never committed.
build_sqlite_amalgamation() {
    local out="$CACHE/sqlite"
    [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] && return 0
    echo "setup: generating the SQLite amalgamation"
    enable_source_lists
    local work
    work="$(mktemp -d)"
    (cd "$work" && apt-get source -qq sqlite3 >/dev/null)
    local src
    src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -n1)"
    (cd "$src" && ./configure --quiet >/dev/null && make -s sqlite3.c >/dev/null)
    mkdir -p "$out"
    cp "$src/sqlite3.c" "$src/sqlite3.h" "$out/"
    rm -rf "$work"
}

install_packages
# The test bed's connection pooler: its test is skipped where it cannot be installed (nothing
# else needs it). The test bed runs a pooler of its own; the system-wide service the package
# sets up is stopped and disabled where it started.
if ! dpkg-query -W -f='${Status}\n' pgbouncer 2>/dev/null | grep -q "install ok installed"; then
    if { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
            --no-install-recommends pgbouncer; } >/tmp/vandrel-setup-pgbouncer.log 2>&1; then
        $SUDO systemctl disable --now pgbouncer >/dev/null 2>&1 || true
    else
        echo "setup: PgBouncer could not be installed (see /tmp/vandrel-setup-pgbouncer.log): its test is skipped"
    fi
fi
build_sqlite_amalgamation
echo "setup: ready"
