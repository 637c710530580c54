#!/usr/bin/env bash
# run-requesttimes.sh [ROWS...]: for each sample database (build/bench/products-N.db, made as
# run-databench.sh makes them) and each of the dialog's texts, the best time of a request run
# and of the same request repeated, on the server alone (requesttimes). ROWS defaults to
# 20000 150000 1000000. OMBRIX_SERVER_DLL=/path/OmbrixServer.dll measures another build of the
# server, as in run-databench.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
ROWS=("$@")
source tools/databench/bench-setup.sh
bench_setup requesttimes
TEXTS=(
    "SELECT First 10 Skip 0 * FROM PRODUCT"
    "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) Order by 1"
    "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1"
    "SELECT SUBSTR(PROD_ID,1,3) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,3)"
    "SELECT SUBSTR(PROD_NAME,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,1) Order by 1"
    "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='0' ORDER BY PROD_ID"
    "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_ID"
    "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID"
    "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,1)='乖' ORDER BY PROD_NAME"
    "SELECT * FROM PRODUCT WHERE HI_ITEMID = '02'"
)
cd "$BIN"
# Each text goes in a UTF-8 file: a command line under Wine carries only what the ANSI code
# page holds.
TEXTFILE="$ROOT/build/bench/requesttimes.sql"
echo "      run    repeat     rows  text (ms, best of the rounds)"
for n in "${ROWS[@]}"; do
    db="$ROOT/build/bench/products-$n.db"
    rounds=5
    [ "$n" -ge 1000000 ] && rounds=3
    echo "PRODUCT with $n rows"
    for text in "${TEXTS[@]}"; do
        printf '%s\n' "$text" > "$TEXTFILE"
        "$ROOT/build/$PRESET/winrun" requesttimes.exe "Z:${db//\//\\}" "@Z:${TEXTFILE//\//\\}" "$rounds"
    done
done
