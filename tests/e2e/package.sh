#!/usr/bin/env bash
# The Debian package: built with CPack from a build of its own without the
# tests, where GoogleTest and the benchmark library are hidden, as a
# packager's machine may lack them; its binaries hardened as Debian's
# flags make them, with the project's own optimisation and static C++
# runtime kept; checked by lintian (no errors, no hardening or duplicate
# tag), installed with dpkg -i, used as installed (version, manual
# page, a command-line send between two users, the doctor), switched to the
# private set-up with dirmail-private-setup and used so by two more users,
# switched back, and removed again with dpkg -r and purged, also when a
# check fails.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/users.sh"

if [ "${DIRMAIL_SANITIZE:-OFF}" = ON ]; then
    echo "skipped: the package is built and checked from the plain build, not the sanitizer one"; finish
fi
for tool in cpack dpkg lintian man; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps installs it)"; finish; }
done
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; finish; }
e2e_can_make_users || finish
if dpkg-query -W -f='${Status}' dirmail 2>/dev/null | grep -q "ok installed"; then
    echo "skipped: a dirmail package is installed on this machine already; it is not this test's to replace"; finish
fi
PROGRAM=/usr/bin/dirmail
SETUP=/usr/sbin/dirmail-private-setup
if [ -n "$(dpkg-statoverride --list "$PROGRAM" 2>/dev/null)" ]; then
    echo "skipped: dpkg-statoverride holds an override for $PROGRAM; it is not this test's to change"; finish
fi

# One run at a time installs it: two would remove each other's package.
exec 9>/tmp/dirmail-package-test.lock
flock -w 600 9 || { echo "skipped: another package test holds the machine's package lock"; finish; }

# dpkg itself refuses while another installation runs: wait for it.
dpkg_retry() {
    local i out
    for i in $(seq 1 60); do
        out=$(dpkg "$@" 2>&1) && return 0
        grep -q "lock" <<<"$out" || { echo "$out"; return 1; }
        sleep 2
    done
    echo "$out"; return 1
}

# The private set-up's users have fixed names (the program takes the user
# from the login, which must be short and lower case); the lock above keeps
# runs apart, and a run that was killed leaves them for the next to remove.
PRIVATE_USERS=(w15cann w15cbob)
remove_private_users() { remove_logins "${PRIVATE_USERS[@]}"; }
remove_private_users
# The group dirmail outlives a purge; the test takes away only one it made.
made_group=true
getent group dirmail >/dev/null && made_group=false

installed=false
known=false   # dpkg has a record of it: installed, or removed with its configuration
remove_package() { $installed && dpkg_retry -r dirmail >/dev/null; installed=false; }
purge_package() { remove_package; $known && dpkg_retry -P dirmail >/dev/null; known=false; }
package_cleanup() {
    purge_package
    [ -n "$(dpkg-statoverride --list "$PROGRAM" 2>/dev/null)" ] && dpkg-statoverride --remove "$PROGRAM"
    remove_private_users
    $made_group && getent group dirmail >/dev/null && groupdel dirmail
    e2e_users_cleanup
    e2e_cleanup
}
trap package_cleanup EXIT

# --- build and lint -------------------------------------------------------------
# Hidden, GoogleTest stops a build with the tests: the hiding is real.
HIDE=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
check "with the tests, a configure without GoogleTest fails" \
    eval '! cmake -S "$SOURCE_DIR" -B "$E2E_WORK/with-tests" "${HIDE[@]}" >"$E2E_WORK/with-tests.out" 2>&1'
check "... naming GoogleTest" grep -q "GTest" "$E2E_WORK/with-tests.out"
PKG_BUILD=$E2E_WORK/build
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 3 ] && jobs=3   # other tests run beside this one
if ! cmake -S "$SOURCE_DIR" -B "$PKG_BUILD" -DBUILD_TESTING=OFF "${HIDE[@]}" >"$E2E_WORK/configure.out" 2>&1; then
    cat "$E2E_WORK/configure.out"; fail "a configure with -DBUILD_TESTING=OFF needs no GoogleTest"; finish
fi
if ! cmake --build "$PKG_BUILD" --parallel "$jobs" >"$E2E_WORK/build.out" 2>&1; then
    tail -30 "$E2E_WORK/build.out"; fail "the programs build without the tests"; finish
fi
check "no test is built" eval '! ls "$PKG_BUILD"/tests/*_tests >/dev/null 2>&1'
(cd "$E2E_WORK" && cpack -G DEB --config "$PKG_BUILD/CPackConfig.cmake" -B "$E2E_WORK/pkg" >"$E2E_WORK/cpack.out" 2>&1) ||
    { cat "$E2E_WORK/cpack.out"; fail "cpack builds the package"; finish; }
DEB=$(ls "$E2E_WORK"/pkg/dirmail_*.deb)
check "the package carries the build's version" [ "$(dpkg-deb -f "$DEB" Version)" = "${DIRMAIL_VERSION:?}" ]
check "section mail" [ "$(dpkg-deb -f "$DEB" Section)" = mail ]
check "printing is recommended" [ "$(dpkg-deb -f "$DEB" Recommends)" = "cups-bsd | lpr" ]
check "dependencies come from the binaries" grep -q "libc6" <<<"$(dpkg-deb -f "$DEB" Depends)"
LINT=$(lintian --fail-on error "$DEB" 2>&1); RC=$?
check "lintian finds no error" [ "$RC" -eq 0 ]
[ "$RC" -eq 0 ] || echo "$LINT"
LINT=$(lintian -I --pedantic "$DEB" 2>&1)
check "lintian -I --pedantic: no hardening or duplicate tag" eval '! grep -E "hardening-|duplicate-files|extra-license-file" <<<"$LINT"'
grep -E "hardening-|duplicate-files|extra-license-file" <<<"$LINT"

# The binaries as shipped: what hardening-check (devscripts) looks at, by
# readelf, which the compiler's binutils always bring.
dpkg-deb -x "$DEB" "$E2E_WORK/root"
dynamic() { readelf -dW "$1"; }
hardened() {   # hardened BINARY FORTIFY(yes|no): the checks, each said when it fails
    local b=$1 ok=0
    readelf -hW "$b" | grep -q "Type: *DYN" && dynamic "$b" | grep -q "FLAGS_1.*PIE" || { echo "--- $b: not PIE"; ok=1; }
    readelf -lW "$b" | grep -q GNU_RELRO || { echo "--- $b: no relro"; ok=1; }
    dynamic "$b" | grep -Eq "BIND_NOW|FLAGS.* NOW" || { echo "--- $b: no bind-now"; ok=1; }
    readelf --dyn-syms -W "$b" | grep -q " __stack_chk_fail" || { echo "--- $b: no stack protector"; ok=1; }
    if [ "$2" = yes ]; then
        readelf --dyn-syms -W "$b" | grep -Eq " __[a-z0-9_]+_chk(@|$)" || { echo "--- $b: no fortified function"; ok=1; }
    fi
    return $ok
}
# dirmail-unhide calls nothing fortify leaves a check in (see the lintian
# override); that it is built so is shown by its compile lines below.
check "hardened: dirmail" hardened "$E2E_WORK/root/usr/bin/dirmail" yes
check "hardened: dirmail-notify" hardened "$E2E_WORK/root/usr/lib/dirmail/dirmail-notify" yes
check "hardened: dirmail-unhide" hardened "$E2E_WORK/root/usr/bin/dirmail-unhide" no
commands() { grep '"command"' "$PKG_BUILD/compile_commands.json"; }
if command -v hardening-check >/dev/null; then
    # Control-flow protection is asked of the binaries only where this
    # Debian's flags give it (hardening-check asks for it everywhere).
    cf=(--nocfprotection)
    [ -z "$(commands | grep -v -- -fcf-protection)" ] && cf=()
    check "hardening-check: dirmail and the notice helper" \
        hardening-check --quiet "${cf[@]}" "$E2E_WORK/root/usr/bin/dirmail" "$E2E_WORK/root/usr/lib/dirmail/dirmail-notify"
    check "hardening-check: dirmail-unhide, fortify aside" \
        hardening-check --quiet "${cf[@]}" --nofortify "$E2E_WORK/root/usr/bin/dirmail-unhide"
fi
check "every source compiled with fortify" eval '[ -z "$(commands | grep -v -- -D_FORTIFY_SOURCE=)" ]'
check "every source compiled with the stack protector" eval '[ -z "$(commands | grep -v -- -fstack-protector-strong)" ]'
check "the project's optimisation (-O3 of a Release build), never the packager's -O2" \
    eval '[ -z "$(commands | grep -v -- " -O3 ")" ] && [ -z "$(commands | grep -- " -O2 ")" ]'
check "the C++ runtime linked in statically" eval '! dynamic "$E2E_WORK/root/usr/bin/dirmail" | grep -q "libstdc++"'
CONTENTS=$(dpkg-deb -c "$DEB")
for path in ./usr/bin/dirmail ./usr/bin/dirmail-unhide ./usr/sbin/dirmail-private-setup \
            ./usr/share/man/man1/dirmail.1.gz ./usr/share/man/man8/dirmail-unhide.8.gz \
            ./usr/share/man/man8/dirmail-private-setup.8.gz ./usr/share/doc/dirmail/copyright \
            ./usr/share/doc/dirmail/changelog.gz; do
    check "the package holds $path" grep -q " $path\$" <<<"$CONTENTS"
done
check "nothing in the package is privileged as shipped" eval '! grep -E "^-..[sS]|^-.....[sS]" <<<"$CONTENTS"'

# --- installed --------------------------------------------------------------------
if dpkg_retry -i "$DEB" >"$E2E_WORK/dpkg.out"; then
    installed=true
    known=true
else
    cat "$E2E_WORK/dpkg.out"; fail "dpkg -i installs the package"; finish
fi
check "installed: dirmail --version" [ "$(/usr/bin/dirmail --version)" = "Mail v4.2 (dirmail $DIRMAIL_VERSION)" ]
check "installed: dirmail-unhide --version" grep -qF "$DIRMAIL_VERSION" <<<"$(/usr/bin/dirmail-unhide --version)"
check "installed: man -w dirmail" [ "$(man -w dirmail)" = /usr/share/man/man1/dirmail.1.gz ]
check "installed: man -w dirmail-unhide" [ "$(man -w 8 dirmail-unhide)" = /usr/share/man/man8/dirmail-unhide.8.gz ]
check "installed: man -w dirmail-private-setup" \
    [ "$(man -w 8 dirmail-private-setup)" = /usr/share/man/man8/dirmail-private-setup.8.gz ]
check "installed: nothing is private until asked" [ "$(stat -c '%U:%G %a' "$PROGRAM")" = "root:root 755" ]
check "installed: no stat override" [ -z "$(dpkg-statoverride --list "$PROGRAM")" ]
if $made_group; then check "installed: no group dirmail yet" eval '! getent group dirmail >/dev/null'; fi
check "installed: copyright uncompressed" cmp -s /usr/share/doc/dirmail/copyright "$SOURCE_DIR/LICENSE"
if [ -e /usr/lib/dirmail/dirmail-notify ]; then
    check "installed: the notice helper is set-group-ID tty" \
        [ "$(stat -c '%G %a' /usr/lib/dirmail/dirmail-notify)" = "tty 2755" ]
fi

# A send between two users through the installed program, on a shared
# directory set up as the manual page says.
e2e_users ann bob
chmod 755 "$E2E_WORK"
D="$E2E_WORK/shared"
mkdir "$D" && chgrp "$e2e_group" "$D" && chmod 2770 "$D"
printf 'Lunch at one?\n' >"$E2E_WORK/note.txt"
chmod 644 "$E2E_WORK/note.txt"
as_user bob env MAIL="$D" ID=BOB /usr/bin/dirmail "?" </dev/null >/dev/null 2>&1
OUT=$(as_user ann env MAIL="$D" ID=ANN /usr/bin/dirmail "$E2E_WORK/note.txt" BOB </dev/null 2>&1); RC=$?
check "installed: the send ends with 0" [ "$RC" -eq 0 ]
[ "$RC" -eq 0 ] || echo "$OUT"
check "installed: BOB got the message" grep -q "Lunch at one?" "$D/BOB"
check "installed: from ANN" grep -q "^ANN BOB" "$D/BOB"
OUT=$(as_user bob env MAIL="$D" /usr/bin/dirmail --doctor 2>&1); RC=$?
check "installed: the doctor finds the directory healthy" [ "$RC" -eq 0 ]
[ "$RC" -eq 0 ] || echo "$OUT"

# --- the private set-up, asked for ------------------------------------------------
out_has() { grep -qF -- "$1" <<<"$OUT" || { echo "--- output:"; echo "$OUT"; return 1; }; }
rc_is() { [ "$RC" = "$1" ] || { echo "--- exit $RC, not $1:"; echo "$OUT"; return 1; }; }
is() {   # is PATH 'OWNER:GROUP MODE'
    local got; got=$(stat -c '%U:%G %a' "$1")
    [ "$got" = "$2" ] || { echo "--- $1 is $got, not $2"; return 1; }
}
run_setup() { OUT=$("$@" 2>&1); RC=$?; }

# Refused, each before it changes anything.
ln -s "$D" "$E2E_WORK/maillink"
mkdir -p "$E2E_WORK/home/projects"
refusals=(
    "2|$SETUP"
    "2|$SETUP --undo $D"
    "2|$SETUP -x $D"
    "3|$SETUP $E2E_WORK/maillink"
    "3|$SETUP $E2E_WORK/note.txt"
    "3|$SETUP $E2E_WORK/home"
    "4|as_user bob $SETUP $D"
)
for row in "${refusals[@]}"; do
    IFS='|' read -r code cmd <<<"$row"
    # shellcheck disable=SC2086  # the command's words
    run_setup $cmd
    check "setup refused with code $code: $cmd" rc_is "$code"
done
check "refused: the directory is as it was" is "$D" "root:$e2e_group 2770"
check "refused: the program is as it was" is "$PROGRAM" "root:root 755"
if $made_group; then check "refused: no group made" eval '! getent group dirmail >/dev/null'; fi

# The shared directory above becomes the private one; a link in it is never
# followed.
printf 'not mail\n' >"$E2E_WORK/outside.txt"
chmod 644 "$E2E_WORK/outside.txt"
ln -s "$E2E_WORK/outside.txt" "$D/LINKED"
run_setup "$SETUP" "$D"
check "setup: ends with 0" rc_is 0
check "setup: the group dirmail is there" eval "getent group dirmail >/dev/null"
check "setup: the directory" is "$D" "root:dirmail 2770"
check "setup: a mailbox of the shared set-up" [ "$(stat -c '%G %a' "$D/BOB")" = "dirmail 660" ]
check "setup: the link's target is untouched" is "$E2E_WORK/outside.txt" "root:root 644"
check "setup: the program" is "$PROGRAM" "root:dirmail 2755"
check "setup: through dpkg-statoverride" [ "$(dpkg-statoverride --list "$PROGRAM")" = "root dirmail 2755 $PROGRAM" ]
check "setup: a member of the shared group is shut out" eval '! as_user bob cat "$D/BOB" >/dev/null 2>&1'
rm "$D/LINKED"
run_setup "$SETUP" "$D"
check "setup again: ends with 0" rc_is 0
check "setup again: the directory is so already" out_has "$D: root:dirmail 2770 already"
check "setup again: the files are so already" out_has "mode 0660 already"
check "setup again: the program is so already" out_has "2755 already, kept by dpkg-statoverride"
dpkg_retry -i "$DEB" >"$E2E_WORK/dpkg.out" || { cat "$E2E_WORK/dpkg.out"; fail "dpkg -i installs the package again"; }
check "installed again: the program stays private" is "$PROGRAM" "root:dirmail 2755"
# The doctor wants what the set-up made; the machine's logins (the test's
# own long ones among them) may still be findings of their own.
OUT=$(env -i PATH=/usr/bin:/bin DIRMAIL="$D" "$PROGRAM" --doctor 2>&1)
check "setup: the doctor as root finds nothing wrong but logins" \
    eval '! grep -v -e "^    fix: " -e "^The login name " -e " found in the mail directory " \
                   -e "^Note: printing is not possible" -e "^    to print: " <<<"$OUT"'

# Two users with logins of their own, outside every group of the directory,
# send to each other through the program and cannot read each other's mail.
if findmnt -no OPTIONS -T "$PROGRAM" | tr , '\n' | grep -qx nosuid; then
    echo "skipped: the private runs ($PROGRAM is on a file system mounted nosuid)"
else
    for u in "${PRIVATE_USERS[@]}"; do useradd -M -U -s /bin/sh "$u" || fail "useradd $u"; done
    as_login() {   # as_login LOGIN KEYS [ARGS...]: $OUT, $RC
        local u=$1 keys=$2; shift 2
        OUT=$(printf '%b' "$keys" | setpriv --reuid="$u" --regid="$u" --init-groups \
                  env -i PATH=/usr/bin:/bin MAIL="$D" TERM=dumb sh -c 'cd /; exec "$@"' sh "$PROGRAM" "$@" 2>&1)
        RC=$?
    }
    printf 'See you there\n' >"$E2E_WORK/reply.txt"
    chmod 644 "$E2E_WORK/reply.txt"
    as_login w15cann ""
    check "private: ann's first run ends with 0" rc_is 0
    as_login w15cbob ""
    check "private: bob's first run ends with 0" rc_is 0
    as_login w15cann "" "$E2E_WORK/note.txt" w15cbob
    check "private: ann's send ends with 0" rc_is 0
    as_login w15cbob "" "$E2E_WORK/reply.txt" w15cann
    check "private: bob's answer ends with 0" rc_is 0
    check "private: bob got it, from W15CANN" grep -q "^W15CANN W15CBOB" "$D/W15CBOB"
    check "private: ann got the answer" grep -q "See you there" "$D/W15CANN"
    check "private: ann's mailbox" is "$D/W15CANN" "w15cann:dirmail 660"
    as_login w15cbob "q"
    check "private: bob reads it through the program" out_has "Lunch at one?"
    check "private: bob's cat of ann's mailbox is refused" \
        eval '! setpriv --reuid=w15cbob --regid=w15cbob --init-groups cat "$D/W15CANN" >/dev/null 2>&1'
    check "private: ann's cat of bob's mailbox is refused" \
        eval '! setpriv --reuid=w15cann --regid=w15cann --init-groups cat "$D/W15CBOB" >/dev/null 2>&1'
fi

# Back to an ordinary program; the directory stays for the administrator.
run_setup "$SETUP" --undo
check "undo: ends with 0" rc_is 0
check "undo: no stat override" [ -z "$(dpkg-statoverride --list "$PROGRAM")" ]
check "undo: the program" is "$PROGRAM" "root:root 755"
check "undo: the directory is left" is "$D" "root:dirmail 2770"
check "undo: says so" out_has "The mail directory is left as it is"
run_setup "$SETUP" --undo
check "undo again: ends with 0, so already" eval 'rc_is 0 && out_has "root:root 0755 already"'

# Private once more, then removed: the override waits for a new install
# until the package is purged.
run_setup "$SETUP" "$D"
check "setup after undo: ends with 0" rc_is 0
remove_package
check "removed: dirmail is gone" [ ! -e /usr/bin/dirmail ]
check "removed: its manual page is gone" [ ! -e /usr/share/man/man1/dirmail.1.gz ]
check "removed: the override is kept" [ "$(dpkg-statoverride --list "$PROGRAM")" = "root dirmail 2755 $PROGRAM" ]
purge_package
check "purged: the override is gone" [ -z "$(dpkg-statoverride --list "$PROGRAM")" ]
check "purged: dpkg has no record of it" eval '! dpkg-query -W dirmail >/dev/null 2>&1'
check "purged: nothing left of it" eval '! ls -d $SETUP /usr/share/doc/dirmail /usr/lib/dirmail /usr/share/man/man8/dirmail-private-setup.8.gz 2>/dev/null'
check "purged: the group dirmail stays" eval "getent group dirmail >/dev/null"
finish
