#!/usr/bin/env bash
# End-to-end check of korvel-db: a demo cluster that only its own account reaches, with a
# random owner password kept private and data checksums on; DEMO signs in to a configured
# working place, reads and writes every table and takes sequence values; the demonstration
# data keep their stored sums and stock equal to their items; an outsider is refused; a
# second init and a foreign cluster change nothing; a broken schema leaves a cluster that
# is reported incomplete until it is created anew with --force; the owner upgrades the
# cluster's database (nothing to do on a new one but the stamp) and creates accounts; a
# database made with --no-demo has no account with a known password until the first real one.
set -uo pipefail
korvel_db=$1
# The upgrade program of the build (korvel-db finds it beside itself when staged).
[ -n "${2:-}" ] && export KORVEL_DB_UPGRADE=$2
source_dir=$(cd "$(dirname "$korvel_db")/.." && pwd)
tmp=$(mktemp -d /tmp/kvdb-test.XXXXXX)
chmod 755 "$tmp"
cluster=$tmp/c
broken_cluster=$tmp/b
failures=0

cleanup() {
    "$korvel_db" stop "$cluster" --immediate >/dev/null 2>&1
    "$korvel_db" stop "$broken_cluster" --immediate >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

as_super() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
su_name() { if [ "$(id -u)" = 0 ]; then echo postgres; else id -un; fi; }
psql_as() { # user password sql...
    local user=$1 password=$2
    shift 2
    PGPASSWORD=$password psql -X -q -At -v ON_ERROR_STOP=1 -h "$cluster" -U "$user" -d korvel "$@"
}
demo() { psql_as DEMO vyrt -c "$1"; }

# Runs a command as another local account, when this one may.
as_other() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u nobody -- "$@"
    elif sudo -n true 2>/dev/null; then
        sudo -n -u nobody -- "$@"
    else
        return 125
    fi
}

start=$(date +%s)
"$korvel_db" init "$cluster" --connections "$tmp/CONNECTIONS" || { fail "init"; exit 1; }
echo "init took $(( $(date +%s) - start )) s"

[ "$(head -c 2 "$tmp/CONNECTIONS/DEMO.udl" | od -An -tx1 | tr -d ' ')" = fffe ] \
    && pass "DEMO.udl is UTF-16LE with a byte-order mark" || fail "DEMO.udl encoding"
iconv -f UTF-16LE -t UTF-8 "$tmp/CONNECTIONS/DEMO.udl" | grep -q "Provider=PostgreSQL;Data Source=$cluster;Initial Catalog=korvel" \
    && pass "DEMO.udl names the cluster" || fail "DEMO.udl content"
"$korvel_db" status "$cluster" >/dev/null && pass "status reports a complete running cluster" \
    || fail "status of a complete cluster"

# Nobody else gets in -----------------------------------------------------------------

[ "$(stat -c %a "$cluster")" = 700 ] && [ "$(stat -c %a "$cluster/.s.PGSQL.5432")" = 700 ] \
    && pass "cluster folder and socket are private" \
    || fail "cluster folder $(stat -c %a "$cluster"), socket $(stat -c %a "$cluster/.s.PGSQL.5432")"
out=$(as_other env PGPASSWORD=vyrt psql -X -At -h "$cluster" -U DEMO -d korvel -c "select 1" 2>&1)
case $? in
    0) fail "another local account signed in: $out" ;;
    125) echo "skip: no other local account to try" ;;
    *) echo "$out" | grep -q "Permission denied" \
           && pass "another local account cannot reach the socket" \
           || fail "another local account refused for another reason: $out" ;;
esac
methods=$(as_super psql -X -At -h "$cluster" -U "$(su_name)" -d postgres \
    -c "select user_name[1] || ':' || auth_method from pg_hba_file_rules" | sort | paste -sd ' ')
expected=$(printf '%s\n' "all:scram-sha-256" "$(su_name):peer" | sort | paste -sd ' ')
[ "$methods" = "$expected" ] \
    && pass "password sign-in is scram-sha-256, peer only for $(su_name)" || fail "pg_hba: $methods"
[ "$(demo "show data_checksums")" = on ] && pass "data checksums are on" || fail "data checksums off"

password_file=$cluster/owner.password
[ "$(stat -c '%a %U' "$password_file")" = "600 $(su_name)" ] \
    && pass "the owner's password file is readable by $(su_name) alone" \
    || fail "owner's password file: $(stat -c '%a %U' "$password_file")"
owner_password=$(cat "$password_file")
[ ${#owner_password} -ge 24 ] && pass "the owner's password is long" || fail "owner's password too short"
[ "$(psql_as ZOLT "$owner_password" -c "select current_user")" = ZOLT ] \
    && pass "ZOLT signs in with the generated password" || fail "ZOLT with the generated password"
psql_as ZOLT "x$owner_password" -c "select 1" >/dev/null 2>&1 && fail "ZOLT signs in with a fixed password" \
    || pass "ZOLT refuses any other password"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source_dir" grep -q -F "$owner_password" && fail "the owner's password is in a tracked file" \
        || pass "the owner's password is in no tracked file"
fi
readable=""
for f in $(grep -rlF "$owner_password" "$tmp" 2>/dev/null); do
    [ $(( 0$(stat -c %a "$f") & 077 )) = 0 ] || readable="$readable $f"
done
[ -z "$readable" ] && pass "no file readable by others holds the owner's password" \
    || fail "readable by others:$readable"

# DEMO signs in to a working place ------------------------------------------------------

tables=$(demo "select table_name from information_schema.tables where table_schema='zolt' order by 1")
[ -n "$tables" ] || fail "no tables visible to DEMO"
for t in $tables; do
    demo "select * from zolt.$t limit 1" >/dev/null || fail "DEMO cannot read $t"
done
pass "DEMO reads $(echo "$tables" | wc -l) tables and views"

seqs=$(demo "select sequence_name from information_schema.sequences where sequence_schema='zolt'")
for s in $seqs; do
    demo "select nextval('zolt.$s')" >/dev/null || fail "DEMO cannot take $s"
done
pass "DEMO takes values of $(echo "$seqs" | wc -l) sequences"
demo "update zolt.app_user set login_name = login_name where login_name = 'DEMO'" \
    && pass "DEMO updates a row" || fail "DEMO cannot update"

# The configuration a new order or invoice takes its defaults from: every value set and
# pointing at an existing row, the account belonging to the own company.
config=$(demo "select count(*) from zolt.APP_USER u
    join zolt.MAIN_CFG m on m.USER_ID = u.USER_ID
    join zolt.COMPANY c on c.COMPANY_ID = m.COMPANY_ID and c.COMPANY_ID <> 0
    join zolt.BANKACC a on a.BANKACC_ID = m.BANKACC_ID and a.COMPANY_ID = m.COMPANY_ID
    join zolt.STORAGEPLACE s on s.STORAGEPLACE_ID = m.STORAGE_PLACE_ID
    join zolt.COMPANY sp on sp.COMPANY_ID = m.MAINSUPPLIER_ID and sp.COMPANY_ID <> 0
    join zolt.COMPANY cu on cu.COMPANY_ID = m.CUSTOMERCOMP_ID and cu.COMPANY_ID <> 0
    join zolt.COMPANY co on co.COMPANY_ID = m.CONTRACTORCOMP_ID and co.COMPANY_ID <> 0
    join zolt.KINDOFWORK k on k.KINDOFWORK_ID = m.KINDOFWORK_ID and k.KINDOFWORK_ID <> 0
    join zolt.WAYOFWORK w on w.WAYOFWORK_ID = m.WAYOFWORK_ID and w.WAYOFWORK_ID <> 0
    join zolt.CURDESCR r on r.CUR_ID = m.CUR_ID
    where u.LOGIN_NAME = 'DEMO' and m.TAX_PERCENT in (0, 10, 18, 20)
      and m.PERIODFROMTYPE = 1 and m.PERIODTOTYPE = 1")
[ "$config" = 1 ] && pass "DEMO has a configured working place for the current month" \
    || fail "DEMO's working configuration is incomplete"

# Realistic rows, and the working period (this month) shows documents.
while IFS='|' read -r what least sql; do
    n=$(demo "$sql")
    [ "${n:-0}" -ge "$least" ] && pass "$n $what" || fail "only ${n:-0} $what"
done <<'EOF'
wares|200|select count(*) from zolt.WARETYPE
cards with stock|100|select count(*) from zolt.WARECARD where CURRENTQUANTITY > 0
store orders with items|30|select count(distinct STOREORDER_ID) from zolt.STOREORDERITEM
store orders this month|1|select count(*) from zolt.STOREORDER where ORDERDATE >= date_trunc('month', current_date)
invoices this month|1|select count(*) from zolt.CONSTROBJINVOICE where INVOICEDATE >= date_trunc('month', current_date)
installation places with required parts|20|select count(distinct CONSTROBJECT_ID) from zolt.REQUIREDPART
months with work acts|4|select count(distinct PERIOD_DATE) from zolt.MONTHWORKACT
month acts gathered in summary acts|2|select count(*) from zolt.COMMONWORKACTITEM
open delivery applications|1|select count(*) from zolt.DELIVERYAPPLICATION where STATE_SGN = 1
EOF

# Stored values equal what their items give, by the rules the program recomputes them with.
while IFS='|' read -r what sql; do
    n=$(demo "$sql")
    [ "$n" = 0 ] && pass "$what" || fail "$what: $n rows differ"
done < <(grep -v '^#' "$(dirname "$0")/stored-values.txt")

# Wrong password and an outsider.
psql_as DEMO wrong -c "select 1" >/dev/null 2>&1 && fail "a wrong password was accepted" || pass "wrong password refused"
as_super psql -X -q -h "$cluster" -U "$(su_name)" -d postgres -c "CREATE ROLE outsider LOGIN PASSWORD 'x'"
psql_as outsider x -c "select * from zolt.app_user" >/dev/null 2>&1 \
    && fail "a role outside ddl reads the schema" || pass "a role outside ddl is refused"

# A second init leaves the data alone.
before=$(demo "select count(*) from zolt.app_user")
again=$("$korvel_db" init "$cluster")
echo "$again" | grep -q "already exists" && pass "second init says it exists" || fail "second init"
[ "$(demo "select count(*) from zolt.app_user")" = "$before" ] \
    && pass "second init kept the data" || fail "second init changed the data"

# A cluster korvel-db did not create is refused and kept.
foreign=$tmp/foreign
mkdir -p "$foreign/data"
echo 15 >"$foreign/data/PG_VERSION"
out=$("$korvel_db" init "$foreign" 2>&1) && fail "init took over a foreign cluster" || pass "foreign cluster refused: $out"
[ -f "$foreign/data/PG_VERSION" ] && pass "foreign cluster untouched" || fail "foreign cluster touched"

# install into an existing server, as the owner, without demo data; the password comes from
# the cluster's owner file or a file named on the command line, never the command line.
as_super psql -X -q -h "$cluster" -U "$(su_name)" -d postgres -c 'CREATE DATABASE shared OWNER "ZOLT"'
env -u PGPASSWORD "$korvel_db" install -h "$cluster" -U ZOLT -d shared >/dev/null \
    && pass "install reads the owner's password of the cluster" || fail "install"
stamp=$(sed -n "s/.*DB_VERSION) VALUES (2, '\\([0-9]*\\)').*/\\1/p" "$source_dir/schema/04_fixed_rows.sql")
[ -n "$stamp" ] && [ "$(PGPASSWORD=vyrt psql -X -At -h "$cluster" -U DEMO -d shared -c "select db_version from zolt.db_version where module_id = 2")" = "$stamp" ] \
    && pass "installed schema carries the version stamp" || fail "installed schema stamp"
[ "$(PGPASSWORD=vyrt psql -X -At -h "$cluster" -U DEMO -d shared -c "select count(*) from zolt.app_user")" = 0 ] \
    && pass "install adds no demo data" || fail "install added demo data"
as_super psql -X -q -h "$cluster" -U "$(su_name)" -d postgres -c 'CREATE DATABASE shared2 OWNER "ZOLT"'
echo wrong >"$tmp/wrong-password"
env -u PGPASSWORD "$korvel_db" install --password-file "$tmp/wrong-password" -h "$cluster" -U ZOLT \
    -d shared2 >/dev/null 2>&1 && fail "install with a wrong password file" \
    || pass "install takes the password file named"

# The owner upgrades the database of the cluster: a new one needs nothing but the stamp.
if [ -n "${KORVEL_DB_UPGRADE:-}" ]; then
    demo "update zolt.DB_VERSION set DB_VERSION = '200701010000' where MODULE_ID = 2" \
        || fail "DEMO cannot change the stamp"
    out=$("$korvel_db" upgrade "$cluster" 2>&1)
    stamp=$(echo "$out" | sed -n 's/.*the schema was up to date; stamp \([0-9]\{12\}\) of module 2.*/\1/p')
    [ -n "$stamp" ] && [ "$stamp" != 200701010000 ] \
        && [ "$(demo "select DB_VERSION from zolt.DB_VERSION where MODULE_ID = 2")" = "$stamp" ] \
        && pass "upgrade DIR stamps a current schema and changes nothing else" \
        || fail "upgrade DIR says: $out"
    out=$("$korvel_db" upgrade "$tmp/CONNECTIONS" 2>&1) && fail "upgrade of a folder without cluster" \
        || { echo "$out" | grep -q "holds no database" && pass "upgrade refuses a folder without cluster" \
                 || fail "upgrade of a folder without cluster says: $out"; }
fi
[ "$(psql_as ZOLT "$owner_password" -c "select rolcreaterole from pg_roles where rolname = 'ZOLT'")" = t ] \
    && pass "the owner may create the users' accounts" || fail "the owner cannot create roles"

"$korvel_db" stop "$cluster" >/dev/null
"$korvel_db" status "$cluster" >/dev/null
[ $? = 3 ] && pass "status reports a stopped server" || fail "status after stop"
"$korvel_db" start "$cluster" >/dev/null && "$korvel_db" status "$cluster" >/dev/null \
    && pass "start again" || fail "start again"

# A broken schema: init fails with the reason, and the cluster stays incomplete until it
# is created anew with --force.
cp -r "$(dirname "$korvel_db")/../schema" "$tmp/broken-schema"
echo "CREATE VIEW zolt.V_BROKEN AS SELECT NO_SUCH_COLUMN FROM zolt.WARETYPE;" \
    >>"$tmp/broken-schema/03_views.sql"
out=$(KORVEL_SCHEMA_DIR=$tmp/broken-schema "$korvel_db" init "$broken_cluster" --no-demo --fast 2>&1) \
    && fail "init with a broken schema succeeded" \
    || { echo "$out" | grep -q "not created completely: the schema did not install: .*no_such_column" \
             && pass "init with a broken schema fails with the reason" \
             || fail "init with a broken schema says: $out"; }
out=$("$korvel_db" init "$broken_cluster" --no-demo --fast 2>&1) \
    && fail "second init took an incomplete cluster for a ready one" \
    || { echo "$out" | grep -q "not created completely.*no_such_column" && echo "$out" | grep -q -- --force \
             && pass "second init reports the cluster incomplete and asks for --force" \
             || fail "second init says: $out"; }
out=$("$korvel_db" status "$broken_cluster" 2>&1)
[ $? = 4 ] && echo "$out" | grep -q "not created completely" \
    && pass "status tells an incomplete cluster" || fail "status of an incomplete cluster: $out"
out=$("$korvel_db" init "$broken_cluster" --no-demo --fast --force) \
    && "$korvel_db" status "$broken_cluster" >/dev/null \
    && pass "init --force creates the incomplete cluster anew" || fail "init --force"

# A firm's database (--no-demo) has no account with a known password: the owner alone, until
# the first real account is made as the README says.
bare() { # user password sql
    PGPASSWORD=$2 psql -X -q -At -v ON_ERROR_STOP=1 -h "$broken_cluster" -U "$1" -d korvel -c "$3"
}
echo "$out" | grep -q "no user account yet" && ! echo "$out" | grep -q vyrt \
    && pass "init --no-demo names no demonstration password" || fail "init --no-demo says: $out"
logins=$(as_super psql -X -At -h "$broken_cluster" -U "$(su_name)" -d postgres \
    -c "select rolname from pg_roles where rolcanlogin order by 1" | paste -sd ' ')
expected=$(printf '%s\n' ZOLT "$(su_name)" | sort | paste -sd ' ')
[ "$logins" = "$expected" ] && pass "init --no-demo makes no login but the owner's" \
    || fail "init --no-demo makes the logins $logins"
bare DEMO vyrt "select 1" >/dev/null 2>&1 && fail "DEMO/vyrt signs in to a --no-demo database" \
    || pass "DEMO/vyrt is refused by a --no-demo database"
[ "$(bare ZOLT "$(cat "$broken_cluster/owner.password")" "select count(*) from zolt.APP_USER")" = 0 ] \
    && pass "a --no-demo database has no application user" || fail "application users in --no-demo"
# The README's first account (the password set here as \password would, without a terminal).
as_super psql -X -q -v ON_ERROR_STOP=1 -h "$broken_cluster" -U "$(su_name)" -d korvel <<'SQL' \
    && pass "the README's first account is made" || fail "the README's first account"
CREATE ROLE "IVANOV" LOGIN CREATEROLE IN ROLE ddl;
ALTER ROLE "IVANOV" PASSWORD 'first-account';
INSERT INTO zolt.APP_USER (USER_ID, STATUS_ID, LOGIN_NAME, CREATED, VALID_TO)
SELECT coalesce(max(USER_ID), 0) + 1, 1, 'IVANOV', current_date, DATE '4712-12-31'
  FROM zolt.APP_USER;
SQL
[ "$(bare IVANOV first-account "select LOGIN_NAME from zolt.APP_USER")" = IVANOV ] \
    && pass "the first account signs in and reads its application user" \
    || fail "the first account cannot read APP_USER"
bare IVANOV first-account 'CREATE ROLE "PETROV" LOGIN; GRANT ddl TO "PETROV"' \
    && pass "the first account adds users as the program does" \
    || fail "the first account cannot add users"

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
