#!/usr/bin/env bash
# The Debian package, made from the built tree: what it holds and depends on, the installed
# program showing its sign-in with the connections of both folders, the installed korvel-db
# finding its schema and upgrade program, and lintian's verdict.
set -uo pipefail
build=$1
tmp=$(mktemp -d /tmp/kvpkg-test.XXXXXX)
chmod 755 "$tmp"
failures=0
program_pid=""

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -d "$tmp/root" ] && "$tmp/root/usr/sbin/korvel-db" stop "$tmp/db" --immediate >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

start=$(date +%s)
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) \
    || { cat "$tmp/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$tmp"/out/korvel_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { fail "no package made"; exit 1; }
echo "packaging took $(( $(date +%s) - start )) s: $(basename "$deb")"

# Dependencies: the libraries the binaries link (shlibdeps) and what is loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libpq5 libxlsxwriter4 libqt6sql6-psql libqt6sql6-sqlite \
         qt6-translations-l10n postgresql-client; do
    [[ $depends == *"$p"* ]] && pass "depends on $p" || fail "no dependency on $p: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
r=$tmp/root
for f in usr/bin/korvel usr/sbin/korvel-db usr/lib/korvel/korvel-db-upgrade \
         usr/lib/korvel/korvel-db-check \
         usr/share/korvel/DOC/korvel.qhc usr/share/korvel/DOC/korvel.qch \
         usr/share/korvel/schema/02_tables.sql usr/share/korvel/schema/demo_data.sql \
         usr/share/applications/ru.tervalon.korvel.desktop \
         usr/share/metainfo/ru.tervalon.korvel.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/korvel.svg \
         usr/share/icons/hicolor/48x48/apps/korvel.png \
         usr/share/man/man1/korvel.1.gz usr/share/man/man8/korvel-db.8.gz \
         usr/share/doc/korvel/copyright; do
    [ -e "$r/$f" ] || fail "the package lacks /$f"
done
[ -n "$(ls "$r"/usr/share/korvel/FR_FORMS/*.frf 2>/dev/null)" ] || fail "no report templates"
[ -d "$r/etc/korvel/CONNECTIONS" ] || fail "no /etc/korvel/CONNECTIONS"
[ "$failures" = 0 ] && pass "the package holds the program, templates, help, schema and desktop files"
grep -q '^Categories=Office;' "$r/usr/share/applications/ru.tervalon.korvel.desktop" \
    && pass "the menu entry is in the office category" || fail "desktop entry category"

# The installed program: connections from the administrator's and the user's folder.
home=$tmp/home
mkdir -p "$home/.config/korvel/CONNECTIONS"
udl='Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=korvel'
printf '[oledb]\r\n%s\r\n' "$udl" >"$r/etc/korvel/CONNECTIONS/FIRM.udl"
printf '[oledb]\r\n%s\r\n' "$udl" >"$home/.config/korvel/CONNECTIONS/OWN.udl"
log=$home/.local/share/Tervalon/korvel/korvel.log
HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen \
    "$r/usr/bin/korvel" >"$tmp/program.out" 2>&1 &
program_pid=$!
for _ in $(seq 1 60); do
    grep -q 'Окно входа' "$log" 2>/dev/null && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.5
done
line=$(grep 'Окно входа' "$log" 2>/dev/null | tail -n 1)
if [ -z "$line" ]; then
    fail "the installed program showed no sign-in: $(tail -n 5 "$tmp/program.out")"
else
    [[ $line == *"[FIRM, OWN]"* ]] && pass "the sign-in offers FIRM (/etc) and OWN (~/.config)" \
        || fail "the sign-in offers: $line"
    [[ $line == *"$home/.config/korvel/CONNECTIONS/"* && $line == *"$r/etc/korvel/CONNECTIONS/"* ]] \
        && pass "the program looks in the user's folder and beside its prefix's /etc" \
        || fail "the folders looked in: $line"
    kill -0 "$program_pid" 2>/dev/null && pass "the program waits in its sign-in dialog" \
        || fail "the program ended at the sign-in: $(tail -n 5 "$tmp/program.out")"
fi
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
program_pid=""

# The installed korvel-db: its schema from /usr/share/korvel, its upgrade program from
# /usr/lib/korvel.
if "$r/usr/sbin/korvel-db" init "$tmp/db" --no-demo --fast --connections "$tmp/c" \
    >"$tmp/init.log" 2>&1; then
    pass "the installed korvel-db makes a cluster with the installed schema"
    "$r/usr/sbin/korvel-db" upgrade "$tmp/db" >"$tmp/upgrade.log" 2>&1 \
        && pass "the installed korvel-db runs the installed upgrade program" \
        || fail "upgrade: $(tail -n 3 "$tmp/upgrade.log")"
else
    fail "installed korvel-db init: $(tail -n 3 "$tmp/init.log")"
fi

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1
    status=$?
    sed 's/^/lintian: /' "$tmp/lintian.log"
    [ $status = 0 ] && pass "lintian reports no error" || fail "lintian reports errors"
else
    echo "skip: lintian is missing, the package was not checked by it"
fi

echo "$failures failures"
[ "$failures" = 0 ]
