#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer targets natively with clang (in
# build/fuzz, its own build tree) and runs each for SECONDS (default 600), or only the named
# ones. Each target starts from its seed corpus in the repository and keeps what it finds in
# build/fuzz/corpus/TARGET; a crashing input goes to build/fuzz/findings/. Prints the executions
# and the corpus size of each target; exits 1 when any target found a fault. VANDREL_FUZZ_PARALLEL
# (default 1) targets run at once, each on one core: with 4 the ten-minute run of all seven
# targets takes twenty minutes instead of seventy. VANDREL_FUZZ_SEED=N starts every target from
# the same random seed, so a short run explores the same inputs on every machine.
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
if ! cmake --build "$BUILD" -j "${VANDREL_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}" >"$BUILD/build.log" 2>&1; then
    cat "$BUILD/build.log" >&2  # quiet when it builds, whole when it does not
    exit 1
fi

mkdir -p "$BUILD/findings"
PARALLEL="${VANDREL_FUZZ_PARALLEL:-1}"

# Runs one target; its result goes to findings/TARGET.result for the table below.
run_target() {
    local target="$1" program seeds work log result=ok
    { read -r program; read -r seeds; } <"$BUILD/fuzzers/$target.txt"
    work="$BUILD/corpus/$target"
    log="$BUILD/findings/$target.log"
    mkdir -p "$work"
    # New inputs go to the first folder; the repository's seeds are only read.
    if ! "$program" ${VANDREL_FUZZ_SEED:+-seed="$VANDREL_FUZZ_SEED"} -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
            -print_final_stats=1 -artifact_prefix="$BUILD/findings/$target-" "$work" "$seeds" >"$log" 2>&1; then
        result="FAULT (see $log)"
    fi
    echo "$result" >"$BUILD/findings/$target.result"
}

for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
    run_target "$target" &
done
wait

failed=0
printf '%-22s %8s %12s %8s  %s\n' target seconds executions corpus result
for target in "${targets[@]}"; do
    log="$BUILD/findings/$target.log"
    result="$(cat "$BUILD/findings/$target.result")"
    [ "$result" = ok ] || failed=1
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    printf '%-22s %8s %12s %8s  %s\n' "$target" "$SECONDS_EACH" "${executions:-?}" "$(ls "$BUILD/corpus/$target" | wc -l)" "$result"
done
exit "$failed"
