#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer targets natively with clang (in
# build/fuzz, its own build tree) and runs each for SECONDS (default 600), or only the named
# ones. Each target starts from its seed corpus in the repository and keeps what it finds in
# build/fuzz/corpus/TARGET; a crashing input goes to build/fuzz/findings/. Prints the executions
# and the corpus size of each target; exits 1 when any target found a fault.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-600}"
shift || true
BUILD="${VANDREL_FUZZ_BUILD:-$ROOT/build/fuzz}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for manifest in "$BUILD"/fuzzers/*.txt; do targets+=("$(basename "$manifest" .txt)"); done
fi
cmake --build "$BUILD" -j "${VANDREL_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null

mkdir -p "$BUILD/findings"
failed=0
printf '%-22s %8s %12s %8s  %s\n' target seconds executions corpus result
for target in "${targets[@]}"; do
    { read -r program; read -r seeds; } <"$BUILD/fuzzers/$target.txt"
    work="$BUILD/corpus/$target"
    log="$BUILD/findings/$target.log"
    mkdir -p "$work"
    result=ok
    # New inputs go to the first folder; the repository's seeds are only read.
    if ! "$program" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
            -print_final_stats=1 -artifact_prefix="$BUILD/findings/$target-" "$work" "$seeds" >"$log" 2>&1; then
        result="FAULT (see $log)"
        failed=1
    fi
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    printf '%-22s %8s %12s %8s  %s\n' "$target" "$SECONDS_EACH" "${executions:-?}" "$(ls "$work" | wc -l)" "$result"
done
exit "$failed"
