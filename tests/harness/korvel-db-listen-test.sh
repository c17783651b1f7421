#!/usr/bin/env bash
# korvel-db init --listen refusing bad input before anything is made (a port in use, every
# address at once, a certificate that is not its key's), and a cluster listening with a
# certificate and key of the administrator's own that a client checks. Loopback only.
set -uo pipefail
korvel_db=$1
tmp=$(mktemp -d /tmp/kvlisten-test.XXXXXX)
chmod 755 "$tmp"
failures=0
holder=""

cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    "$korvel_db" stop "$tmp/own" --immediate >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A self-signed certificate for 127.0.0.1 and its key, in PREFIX.crt and PREFIX.key.
make_pair() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$1.key" -out "$1.crt" -days 2 -subj "/CN=127.0.0.1" \
        -addext "subjectAltName=IP:127.0.0.1" >/dev/null 2>&1
}

# init must fail, say WORDS and leave no folder behind.
refused() { # what words args...
    local what=$1 words=$2 dir=$tmp/refused out
    shift 2
    out=$("$korvel_db" init "$dir" --no-demo --fast "$@" 2>&1)
    if [ $? = 0 ]; then
        fail "$what: init succeeded"
    elif [[ $out != *"$words"* ]]; then
        fail "$what: $out"
    elif [ -e "$dir" ]; then
        fail "$what: $dir was left behind"
    else
        pass "$what is refused and nothing is made ($out)"
    fi
    "$korvel_db" stop "$dir" --immediate >/dev/null 2>&1
    rm -rf "$dir"
}

port=$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); time.sleep(120)' \
    "$port" &
holder=$!
for _ in $(seq 1 50); do
    python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' \
        "$port" 2>/dev/null && break
    sleep 0.1
done
refused "a port in use" "is in use" --listen "127.0.0.1:$port"
kill "$holder"
holder=""

refused "every address at once" "give the one address" --listen 0.0.0.0
refused "a port that cannot be" "no port" --listen 127.0.0.1:70000
make_pair "$tmp/a"
make_pair "$tmp/b"
refused "a certificate with another key" "does not match the key" \
    --listen "127.0.0.1:$(free_port)" --cert "$tmp/a.crt" --key "$tmp/b.key"
refused "a certificate without its key" "give both" --listen "127.0.0.1:$(free_port)" \
    --cert "$tmp/a.crt"

# The administrator's own certificate: the desktops check the server against it.
port=$(free_port)
if "$korvel_db" init "$tmp/own" --no-demo --fast --listen "127.0.0.1:$port" \
    --cert "$tmp/a.crt" --key "$tmp/a.key" --connections "$tmp/c" >"$tmp/init.log" 2>&1; then
    owner=$(cat "$tmp/own/owner.password")
    conn="host=127.0.0.1 port=$port dbname=korvel user=ZOLT"
    [ "$(PGPASSWORD=$owner psql -X -At "$conn sslmode=verify-full sslrootcert=$tmp/a.crt" \
        -c 'select ssl from pg_stat_ssl where pid = pg_backend_pid()' 2>&1)" = t ] \
        && pass "the given certificate is the one the server shows" \
        || fail "verify-full against the given certificate"
    cmp -s "$tmp/c/korvel-root.crt" "$tmp/a.crt" \
        && pass "the given certificate is handed to the desktops as their root" \
        || fail "the root certificate beside DEMO.udl"
    out=$(PGPASSWORD=$owner psql -X -At "$conn sslmode=verify-full sslrootcert=$tmp/b.crt" \
        -c 'select 1' 2>&1)
    [[ $out == *"certificate verify failed"* ]] && pass "another root is not accepted" \
        || fail "another root: $out"
    su=$([ "$(id -u)" = 0 ] && echo postgres || id -un)
    out=$(PGPASSWORD=x psql -X -At "host=127.0.0.1 port=$port dbname=korvel user=$su \
        sslmode=verify-full sslrootcert=$tmp/a.crt" -c 'select 1' 2>&1)
    [[ $out == *"pg_hba.conf rejects connection"* ]] \
        && pass "the cluster's superuser cannot sign in over the network" \
        || fail "superuser over the network: $out"
else
    fail "init with --cert/--key: $(tail -n 3 "$tmp/init.log")"
fi

echo "$failures failures"
[ "$failures" = 0 ]
