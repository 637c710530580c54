# Sourced by the databench scripts: bench_setup TARGET... makes the sample databases of ROWS
# natively (build/bench/products-N.db, kept for later runs; ROWS defaults to 20000 150000
# 1000000), builds the Windows tree's TARGETs and the server, and sets BIN to the folder to run
# them from. OMBRIX_SERVER_DLL=/path/OmbrixServer.dll measures another build of the server (an
# older commit's, say): this build's programs are copied to build/bench/other-server with that
# DLL beside them. Expects ROOT (the project) as the working folder and ROWS set.
# VANDREL_BENCH_PRESET=windows64 measures the 64-bit build (build/windows64) instead of the
# 32-bit one.
PRESET="${VANDREL_BENCH_PRESET:-windows}"
bench_setup() {
    [ ${#ROWS[@]} -gt 0 ] || ROWS=(20000 150000 1000000)
    mkdir -p build/bench
    local n db
    for n in "${ROWS[@]}"; do
        db="$ROOT/build/bench/products-$n.db"
        [ -f "$db" ] || bash scripts/make-sample-db.sh "$db" "$n"
    done
    cmake --preset "$PRESET" >/dev/null
    cmake --build build/$PRESET --target "$@" OmbrixServer >/dev/null
    BIN="$ROOT/build/$PRESET/bin"
    if [ -n "${OMBRIX_SERVER_DLL:-}" ]; then
        rm -rf build/bench/other-server
        cp -r "$BIN" build/bench/other-server
        cp "$OMBRIX_SERVER_DLL" build/bench/other-server/OmbrixServer.dll
        BIN="$ROOT/build/bench/other-server"
    fi
}
