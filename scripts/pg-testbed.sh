#!/usr/bin/env bash
# The private PostgreSQL cluster the tests run the reference server against.
#
#   source scripts/pg-testbed.sh
#   pg_testbed_start DIR         initdb in DIR (once), start on a free loopback port (when stopped)
#   pg_testbed_load DIR NAME ROWS [SQLITE_DB]  database NAME holding the sample PRODUCT table of
#                                ROWS rows (copied from SQLITE_DB when given, else generated)
#   pg_testbed_connection DIR [NAME] the ODBC connection string for the read-only role
#   pg_testbed_odbc_settings DIR   a folder for ODBCSYSINI that registers the driver
#   pg_testbed_stop DIR          stop the cluster (safe to call when it is not running)
#   pg_testbed_restart DIR       stop and start again on the same port
#   pg_testbed_proxy_start DIR [DELAY_MS]  a loopback proxy to the cluster (its port in
#                                DIR/proxy-port), holding what it forwards DELAY_MS each way
#                                (default 0), counting round trips in DIR/proxy-trips
#   pg_testbed_proxy_connection DIR [NAME]  the connection string through the proxy
#   pg_testbed_proxy_stall DIR   the proxy's open connections go silent (new ones still pass)
#   pg_testbed_proxy_stop DIR    end the proxy and every connection through it
#   pg_testbed_pooler_start DIR  PgBouncer in transaction mode in front of the cluster (its port in
#                                DIR/pooler-port), every server connection reset after each
#                                transaction (DISCARD ALL): no session setting survives a
#                                transaction, as behind a pooler shared by many tills
#   pg_testbed_pooler_connection DIR [NAME]  the connection string through it
#   pg_testbed_pooler_stop DIR   end it
#   pg_testbed_toggle DIR        commit a change in products_3000 of another session's: the
#                                one row of table burst_probe (made on first use, readable by
#                                the till) goes from 'a' to 'b' or back; PRODUCT is left as it is
#   pg_testbed_view DIR          view product_view in products_20000 (readable by the till): the
#                                products whose HI_ITEMID is not '02', a scan of PRODUCT
#   pg_testbed_wide_groups DIR   table wide_groups in products_20000: PRODUCT's rows with groups
#                                of every row, of many equal values and of few values (below)
#   pg_testbed_edges DIR         tables in products_3000 (readable by the till): row_edges, values
#                                whose texts need quoting or escaping, nulls and empty texts,
#                                integers and floats at their limits, a text column of no width;
#                                row_edges_bounded, the same without that column; row_edges_dated,
#                                a date, a boolean and a numeric column
#
# The cluster belongs to an unprivileged user (PostgreSQL refuses to run as root), listens on
# 127.0.0.1 only, and keeps its socket in DIR. The role the server logs in with ("till") may
# only read PRODUCT; its password is generated when the cluster is made and kept in
# DIR/password (readable by the owner only), never printed.

PG_TESTBED_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

pg_testbed_bin() {
    local v
    for v in 15 16 17 14 13; do
        [ -x "/usr/lib/postgresql/$v/bin/pg_ctl" ] && { echo "/usr/lib/postgresql/$v/bin"; return 0; }
    done
    echo "pg-testbed: PostgreSQL's server programs are not installed (run scripts/setup.sh)" >&2
    return 1
}

# Runs a command as the cluster's owner: ourselves, or "nobody" when we are root.
pg_testbed_as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

pg_testbed_dir() { mkdir -p "$1" && (cd "$1" && pwd); }

pg_testbed_free_port() {
    local port tries
    for tries in $(seq 1 50); do
        port=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
    done
    echo "pg-testbed: no free port found" >&2
    return 1
}

# Superuser access for setting up, over the socket in DIR.
pg_testbed_psql() {
    local dir; dir="$(pg_testbed_dir "$1")"; shift
    PGOPTIONS="-c client_min_messages=warning" pg_testbed_as_owner "$(pg_testbed_bin)/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/socket" \
        -p "$(cat "$dir/port")" -U postgres "$@"
}

pg_testbed_start() {
    local dir bin
    dir="$(pg_testbed_dir "$1")" && bin="$(pg_testbed_bin)" || return 1
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        rm -rf "$dir/data" "$dir/socket"
        mkdir -p "$dir/data" "$dir/socket"
        # A password made of letters and digits, so no connection-string quoting is needed.
        local random
        random="$(head -c 600 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')"
        [ "${#random}" -ge 24 ] || { echo "pg-testbed: no random password made" >&2; return 1; }
        (umask 077; printf '%s' "${random:0:24}" >"$dir/password")
        if [ "$(id -u)" = 0 ]; then chown -R nobody "$dir/data" "$dir/socket"; fi
        pg_testbed_as_owner "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C \
            --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 || {
            cat "$dir/initdb.log" >&2
            return 1
        }
    fi
    if [ ! -f "$dir/port" ]; then pg_testbed_free_port >"$dir/port" || return 1; fi
    if pg_testbed_as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then return 0; fi
    pg_testbed_as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $(cat "$dir/port") -c unix_socket_directories=$dir/socket -c fsync=off" \
        start >/dev/null || {
        tail -n 20 "$dir/data/server.log" >&2
        return 1
    }
    # The role the reference server logs in with: it may read, nothing more.
    if [ ! -f "$dir/role-made" ]; then
        printf "CREATE ROLE till LOGIN PASSWORD '%s';\n" "$(cat "$dir/password")" | pg_testbed_psql "$dir" -d postgres \
            && touch "$dir/role-made"
    fi
}

pg_testbed_stop() {
    local dir bin
    dir="$(pg_testbed_dir "$1")" && bin="$(pg_testbed_bin)" || return 0
    pg_testbed_proxy_stop "$dir"
    pg_testbed_pooler_stop "$dir"
    [ -f "$dir/data/postmaster.pid" ] || return 0
    pg_testbed_as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 || true
}

pg_testbed_restart() {
    pg_testbed_stop "$1"
    pg_testbed_start "$1"
}

# database NAME with PRODUCT copied from a sample SQLite database of ROWS rows (made when none is
# given): the same
# schema (PostgreSQL folds the unquoted names to lower case), the same rows in the same order,
# and the prefix indexes the dialog's texts use.
pg_testbed_load() {
    local dir name="$2" rows="$3"
    dir="$(pg_testbed_dir "$1")" || return 1
    local db="${4:-$dir/sample-$rows.db}"
    if pg_testbed_psql "$dir" -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='$name'" | grep -q 1; then
        return 0
    fi
    [ -f "$db" ] || bash "$PG_TESTBED_ROOT/scripts/make-sample-db.sh" "$db" "$rows" >/dev/null || return 1
    # Made under another name first: a load cut short leaves no database that looks complete.
    pg_testbed_psql "$dir" -d postgres -c "DROP DATABASE IF EXISTS ${name}_loading" \
        -c "CREATE DATABASE ${name}_loading" || return 1
    sqlite3 -readonly "$db" "SELECT sql FROM sqlite_schema WHERE type='table' AND name='PRODUCT'" \
        | pg_testbed_psql "$dir" -d "${name}_loading" || return 1
    # sqlite3's CSV writes NULL as nothing and an empty text as "": COPY reads them back so.
    # COPY may put a short row into room left on an earlier page; CLUSTER writes the pages anew
    # in the order given, so a text without ORDER BY meets the rows in SQLite's order too.
    pg_testbed_psql "$dir" -d "${name}_loading" -c "ALTER TABLE PRODUCT ADD COLUMN load_order integer" || return 1
    sqlite3 -readonly -csv "$db" "SELECT *, rowid FROM PRODUCT ORDER BY rowid" \
        | pg_testbed_psql "$dir" -d "${name}_loading" -c "COPY PRODUCT FROM STDIN WITH (FORMAT csv)" || return 1
    pg_testbed_psql "$dir" -d "${name}_loading" -c "CREATE INDEX product_load_order ON PRODUCT (load_order)" \
        -c "CLUSTER PRODUCT USING product_load_order" -c "DROP INDEX product_load_order" \
        -c "ALTER TABLE PRODUCT DROP COLUMN load_order" || return 1
    # Vacuumed as autovacuum leaves a loaded table within a minute or so: the visibility map set,
    # so the dialog's group lists are index-only scans from the first run on.
    pg_testbed_psql "$dir" -d "${name}_loading" -f "$PG_TESTBED_ROOT/scripts/pg-indexes.sql" \
        -f "$PG_TESTBED_ROOT/package/PRODUCT-version.postgresql.sql" \
        -c "GRANT SELECT ON PRODUCT TO till" -c "VACUUM (ANALYZE) PRODUCT" || return 1
    pg_testbed_psql "$dir" -d postgres -c "ALTER DATABASE ${name}_loading RENAME TO $name"
}

# A private driver registration for the test bed's programs: export ODBCSYSINI=$(this). The
# system's entry works as well, but Debian's turns on psqlODBC's communication log, a file per
# process in /tmp. One entry serves both builds: the 64-bit driver manager reads Driver64 before
# Driver, the 32-bit one reads Driver only.
pg_testbed_odbc_settings() {
    local dir driver driver64
    dir="$(pg_testbed_dir "$1/odbc")" || return 1
    driver=/usr/lib/i386-linux-gnu/odbc/psqlodbcw.so
    driver64=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so
    for d in "$driver" "$driver64"; do
        [ -f "$d" ] || { echo "pg-testbed: $d is missing (run scripts/setup.sh)" >&2; return 1; }
    done
    printf '[PostgreSQL Unicode]\nDescription=PostgreSQL (Unicode), for the test bed\nDriver=%s\nDriver64=%s\nCommLog=0\nDebug=0\n' \
        "$driver" "$driver64" >"$dir/odbcinst.ini"
    : >"$dir/odbc.ini"
    echo "$dir"
}

pg_testbed_connection() {
    local dir name="${2:-}"
    dir="$(pg_testbed_dir "$1")" || return 1
    printf 'Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%s;Uid=till;Pwd=%s%s' \
        "$(cat "$dir/port")" "$(cat "$dir/password")" "${name:+;Database=$name}"
}

pg_testbed_proxy_start() {
    local dir
    dir="$(pg_testbed_dir "$1")" || return 1
    pg_testbed_proxy_stop "$dir"
    rm -f "$dir/proxy-port" "$dir/proxy-stall" "$dir/proxy-trips"
    setsid /usr/bin/python3 "$PG_TESTBED_ROOT/scripts/stall-proxy.py" "$(cat "$dir/port")" "$dir" "${2:-0}" \
        </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/proxy-pid"
    local i
    for i in $(seq 1 100); do
        [ -s "$dir/proxy-port" ] && return 0
        sleep 0.05
    done
    echo "pg-testbed: the proxy did not start" >&2
    return 1
}

# The connection string through what listens on the port in DIR/PORT_FILE (the proxy, the pooler).
pg_testbed_connection_via() {
    local dir
    dir="$(pg_testbed_dir "$1")" || return 1
    pg_testbed_connection "$dir" "${3:-}" | sed "s/;Port=[0-9]*;/;Port=$(cat "$dir/$2");/"
}

pg_testbed_proxy_connection() { pg_testbed_connection_via "$1" proxy-port "${2:-}"; }

pg_testbed_proxy_stall() {
    local dir
    dir="$(pg_testbed_dir "$1")" || return 1
    touch "$dir/proxy-stall"
    local i
    for i in $(seq 1 100); do
        [ -e "$dir/proxy-stall" ] || return 0
        sleep 0.05
    done
    return 1
}

pg_testbed_proxy_stop() {
    local dir
    dir="$(pg_testbed_dir "$1")" || return 1
    if [ -f "$dir/proxy-pid" ]; then
        kill "$(cat "$dir/proxy-pid")" 2>/dev/null || true
        rm -f "$dir/proxy-pid"
    fi
}

pg_testbed_pooler_start() {
    local dir
    dir="$(pg_testbed_dir "$1")" || return 1
    [ -x /usr/sbin/pgbouncer ] || { echo "pg-testbed: PgBouncer is not installed (run scripts/setup.sh)" >&2; return 1; }
    pg_testbed_pooler_stop "$dir"
    rm -rf "$dir/pooler"
    mkdir -p "$dir/pooler"
    pg_testbed_free_port >"$dir/pooler-port" || return 1
    # The till's password for PgBouncer to log in with, readable by the pooler's owner only.
    (umask 077; printf '"till" "%s"\n' "$(cat "$dir/password")" >"$dir/pooler/users.txt")
    cat >"$dir/pooler/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$(cat "$dir/port")
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $(cat "$dir/pooler-port")
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/pooler/users.txt
pool_mode = transaction
server_reset_query = DISCARD ALL
server_reset_query_always = 1
default_pool_size = 4
max_client_conn = 50
pidfile = $dir/pooler/pgbouncer.pid
logfile = $dir/pooler/pgbouncer.log
INI
    if [ "$(id -u)" = 0 ]; then chown -R nobody "$dir/pooler"; fi
    pg_testbed_as_owner /usr/sbin/pgbouncer -d "$dir/pooler/pgbouncer.ini" >/dev/null 2>&1 || {
        tail -n 20 "$dir/pooler/pgbouncer.log" >&2
        return 1
    }
    local i
    for i in $(seq 1 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$(cat "$dir/pooler-port")") 2>/dev/null && return 0
        sleep 0.05
    done
    echo "pg-testbed: PgBouncer did not start" >&2
    return 1
}

pg_testbed_pooler_connection() { pg_testbed_connection_via "$1" pooler-port "${2:-}"; }

pg_testbed_pooler_stop() {
    local dir pid
    dir="$(pg_testbed_dir "$1")" || return 0
    [ -f "$dir/pooler/pgbouncer.pid" ] || return 0
    pid="$(cat "$dir/pooler/pgbouncer.pid")"
    kill "$pid" 2>/dev/null || true
    local i
    for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$dir/pooler/pgbouncer.pid"
}

pg_testbed_toggle() {
    pg_testbed_psql "$1" -d products_3000 \
        -c "CREATE TABLE IF NOT EXISTS burst_probe (v text); GRANT SELECT ON burst_probe TO till" \
        -c "INSERT INTO burst_probe SELECT 'a' WHERE NOT EXISTS (SELECT 1 FROM burst_probe)" \
        -c "UPDATE burst_probe SET v = CASE WHEN v = 'a' THEN 'b' ELSE 'a' END"
}

pg_testbed_view() {
    pg_testbed_psql "$1" -d products_20000 \
        -c "CREATE OR REPLACE VIEW product_view AS SELECT * FROM PRODUCT WHERE HI_ITEMID <> '02'" \
        -c "GRANT SELECT ON product_view TO till"
}

# products_shared: 25 products with the catalogue's version, for a test to change (shared-*).
# "shared" makes it, or puts it back as made: the version readable, its trigger enabled.
pg_testbed_shared() {
    local dir="$1"
    pg_testbed_load "$dir" products_shared 25 || return 1
    # The changes below each add a character to one name: taken off again, or runs of the test on
    # the same cluster would make it too long for its column.
    pg_testbed_psql "$dir" -d products_shared -f "$PG_TESTBED_ROOT/package/PRODUCT-version.postgresql.sql" \
        -c "ALTER TABLE product DROP COLUMN IF EXISTS shared_note" \
        -c "UPDATE product SET prod_name = rtrim(prod_name, '+-*') WHERE prod_id = (SELECT min(prod_id) FROM product)"
}

# A change of the shared catalogue: a row changed (marked by the trigger), a row changed with the
# trigger disabled (left so), a column added, the version's table made unreadable to the till.
pg_testbed_shared_change() {
    local sql
    case "$2" in
        row) sql="UPDATE product SET prod_name = prod_name || '+' WHERE prod_id = (SELECT min(prod_id) FROM product)" ;;
        unmarked) sql="ALTER TABLE product DISABLE TRIGGER vandrel_catalogue_changed;
                      UPDATE product SET prod_name = prod_name || '-' WHERE prod_id = (SELECT min(prod_id) FROM product)" ;;
        column) sql="ALTER TABLE product ADD COLUMN shared_note text DEFAULT 'note'" ;;
        unreadable) sql="REVOKE SELECT ON vandrel_catalogue_version FROM PUBLIC;
                        UPDATE product SET prod_name = prod_name || '*' WHERE prod_id = (SELECT min(prod_id) FROM product)" ;;
        *) return 1 ;;
    esac
    pg_testbed_psql "$1" -d products_shared -c "$sql"
}

# Table wide_groups in products_20000 (readable by the till): PRODUCT's rows three times over,
# each with uniq, a text of its own ('K' and 32 hex digits for two of the three, 'L' for the
# third), in an order of their own (groups large enough that reading them in parts pays for the
# parts' logins); uniq, INI_DATE and
# HI_ITEMID have btree indexes for byte-order ranges, so groups of every row, of many equal
# values (a date) and of few values (HI_ITEMID's) are read as the dialog's members.
pg_testbed_wide_groups() {
    pg_testbed_psql "$1" -d products_20000 -v ON_ERROR_STOP=1 <<'SQL'
DROP TABLE IF EXISTS wide_groups;
CREATE TABLE wide_groups AS
    SELECT p.*, (CASE WHEN n < 3 THEN 'K' ELSE 'L' END) || md5(p.prod_id || n) AS uniq
    FROM product p, generate_series(1, 3) n ORDER BY md5(p.prod_id || n || 'x');
CREATE INDEX ON wide_groups (uniq text_pattern_ops);
CREATE INDEX ON wide_groups (ini_date varchar_pattern_ops);
CREATE INDEX ON wide_groups (hi_itemid varchar_pattern_ops);
GRANT SELECT ON wide_groups TO till;
ANALYZE wide_groups;
SQL
}

# The reader role may log in no more than it is logged in now (its sessions' count as its
# connection limit): a connection made for a part is refused as at a database's max_connections.
# pg_testbed_logins lifts the limit again.
pg_testbed_no_more_logins() {
    pg_testbed_psql "$1" -d postgres -v ON_ERROR_STOP=1 <<'SQL'
DO $$ BEGIN
  EXECUTE format('ALTER ROLE till CONNECTION LIMIT %s',
                 (SELECT count(*) FROM pg_stat_activity WHERE usename = 'till'));
END $$;
SQL
}

pg_testbed_logins() { pg_testbed_psql "$1" -d postgres -c "ALTER ROLE till CONNECTION LIMIT -1"; }

pg_testbed_edges() {
    pg_testbed_psql "$1" -d products_3000 -v ON_ERROR_STOP=1 <<'SQL'
DROP TABLE IF EXISTS row_edges, row_edges_bounded, row_edges_dated;
CREATE TABLE row_edges (k varchar(4), v varchar(40), t text, c char(6), i2 smallint, i4 integer,
                        i8 bigint, f4 real, f8 double precision);
INSERT INTO row_edges VALUES
  ('a1', 'plain', 'plain', 'ab', 1, 2, 3, 1.5, 2.25),
  ('a2', '', '', '', 0, 0, 0, 0, 0),
  ('a3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('a4', 'a,b(c)d', 'x"y\z', ' sp ', -32768, -2147483648, 2147483647, 'NaN', 'Infinity'),
  ('a5', E'tab\there', E'line\nbreak\r\n', '"', 32767, 2147483647, -2147483648, '-Infinity', '-0'),
  ('a6', '乖乖\|', '"""', '\', 7, 8, 9, 3.4028235e38, 1e-310),
  ('a7', 'NULL', '()', ',', 1, 1, 1, 1e-45, 1.7976931348623157e308),
  ('a8', repeat('"', 40), repeat('\', 100), '乖乖乖乖乖乖', 2, 2, 2, 0.1, 0.1),
  ('a9', repeat('乖', 40), repeat('乖"', 3000), ')', 3, 3, 3, -1.25e-7, 123456789.123456789),
  ('b1', 'too large', 'for an Integer', 'x', 1, 1, 5000000000, 1, 1);
CREATE TABLE row_edges_bounded AS SELECT k, v, c, i2, i4, i8, f4, f8 FROM row_edges;
CREATE TABLE row_edges_dated (k varchar(4), d date, b boolean, n numeric(8,2));
INSERT INTO row_edges_dated VALUES ('a1', '2024-02-29', true, 12.5), ('a2', NULL, false, NULL);
GRANT SELECT ON row_edges, row_edges_bounded, row_edges_dated TO till;
ANALYZE row_edges, row_edges_bounded, row_edges_dated;
SQL
}

# Run as a program: pg-testbed.sh start|stop|restart DIR [DONE_FILE]. A test under Wine starts it
# through "start /unix", which does not wait: DONE_FILE, when given, is written once the command
# is over, with its exit status.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    command="${1:?usage: pg-testbed.sh start|stop|restart|proxy-start|proxy-stall|proxy-stop|pooler-start|pooler-stop|toggle|view|edges|wide-groups|no-more-logins|logins|shared|shared-CHANGE DIR [DONE_FILE]}"
    dir="${2:?usage: pg-testbed.sh start|stop|restart|proxy-start|proxy-stall|proxy-stop|pooler-start|pooler-stop|toggle|view|edges|wide-groups|no-more-logins|logins|shared|shared-CHANGE DIR [DONE_FILE]}"
    done_file="${3:-}"
    status=0
    case "$command" in
        start) pg_testbed_start "$dir" >/dev/null 2>&1 || status=$? ;;
        stop) pg_testbed_stop "$dir" || status=$? ;;
        restart) pg_testbed_restart "$dir" >/dev/null 2>&1 || status=$? ;;
        proxy-start) pg_testbed_proxy_start "$dir" || status=$? ;;
        proxy-stall) pg_testbed_proxy_stall "$dir" || status=$? ;;
        proxy-stop) pg_testbed_proxy_stop "$dir" || status=$? ;;
        pooler-start) pg_testbed_pooler_start "$dir" >/dev/null 2>&1 || status=$? ;;
        pooler-stop) pg_testbed_pooler_stop "$dir" || status=$? ;;
        toggle) pg_testbed_toggle "$dir" >/dev/null 2>&1 || status=$? ;;
        view) pg_testbed_view "$dir" >/dev/null 2>&1 || status=$? ;;
        edges) pg_testbed_edges "$dir" >/dev/null 2>&1 || status=$? ;;
        wide-groups) pg_testbed_wide_groups "$dir" >/dev/null 2>&1 || status=$? ;;
        no-more-logins) pg_testbed_no_more_logins "$dir" >/dev/null 2>&1 || status=$? ;;
        logins) pg_testbed_logins "$dir" >/dev/null 2>&1 || status=$? ;;
        shared) pg_testbed_shared "$dir" >/dev/null 2>&1 || status=$? ;;
        shared-row|shared-unmarked|shared-column|shared-unreadable)
            pg_testbed_shared_change "$dir" "${command#shared-}" >/dev/null 2>&1 || status=$? ;;
        *) echo "pg-testbed: unknown command $command" >&2; status=2 ;;
    esac
    if [ -n "$done_file" ]; then echo "$status" >"$done_file.tmp" && mv "$done_file.tmp" "$done_file"; fi
    exit "$status"
fi
