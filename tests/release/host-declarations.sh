#!/usr/bin/env bash
# host-declarations.sh OUT_DIR: compiles the host declarations of include/ as each kind of host
# would: the C header as C and C++ under -Wall -Wextra -Werror, with and without its prototypes;
# Vandrel.pas with Free Pascal in object mode (a syntax and type check: the unit cannot link to
# a Windows DLL here, so nothing is linked); Vandrel.cs with Mono's C# compiler for x86; and
# the C# and Pascal sample tills beside them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="$1"
rm -rf "$OUT"
mkdir -p "$OUT/pas"
fail() { echo "host declarations: $*" >&2; exit 1; }

warnings=(-Wall -Wextra -Werror -pedantic)
i686-w64-mingw32-gcc -std=c99 "${warnings[@]}" -I "$ROOT/include" -c "$ROOT/tests/release/DeclarationsCheck.c" \
    -o "$OUT/c.o" || fail "Vandrel.h does not compile cleanly as C"
i686-w64-mingw32-g++ -x c++ -std=c++17 "${warnings[@]}" -I "$ROOT/include" -c "$ROOT/tests/release/DeclarationsCheck.c" \
    -o "$OUT/cpp.o" || fail "Vandrel.h does not compile cleanly as C++"
for lang in c c++; do
    i686-w64-mingw32-gcc -x "$lang" "${warnings[@]}" -Wno-pedantic -I "$ROOT/include" -c "$ROOT/samples/Till.c" \
        -o "$OUT/till-$lang.o" || fail "samples/Till.c does not compile cleanly as $lang"
done

fpc_flags=(-Cn -vew -FU"$OUT/pas" -FE"$OUT/pas" -Fu"$ROOT/include")
fpc "${fpc_flags[@]}" "$ROOT/tests/release/DeclarationsCheck.pas" >"$OUT/fpc.log" 2>&1 ||
    { cat "$OUT/fpc.log"; fail "Vandrel.pas does not compile in object mode"; }
fpc "${fpc_flags[@]}" "$ROOT/samples/Till.pas" >"$OUT/fpc-till.log" 2>&1 ||
    { cat "$OUT/fpc-till.log"; fail "samples/Till.pas does not compile"; }

mcs -nologo -warnaserror -target:library -platform:x86 -out:"$OUT/Vandrel.dll" "$ROOT/include/Vandrel.cs" ||
    fail "Vandrel.cs does not compile"
mcs -nologo -warnaserror -platform:x86 -out:"$OUT/Till.exe" "$ROOT/samples/Till.cs" "$ROOT/include/Vandrel.cs" ||
    fail "samples/Till.cs does not compile"
echo "host declarations: C, C++, Pascal and C# compile"
