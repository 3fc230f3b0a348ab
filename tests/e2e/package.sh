#!/usr/bin/env bash
# The Debian package: built with CPack from this build, checked by lintian
# (no errors), installed with dpkg -i, used as installed (version, manual
# page, a command-line send between two users, the doctor), and removed
# again with dpkg -r, also when a check fails.
. "$E2E_LIB/common.sh"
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

installed=false
remove_package() { $installed && dpkg_retry -r dirmail >/dev/null; installed=false; }
trap 'remove_package; e2e_users_cleanup; e2e_cleanup' EXIT

# --- build and lint -------------------------------------------------------------
(cd "$E2E_WORK" && cpack -G DEB --config "${BUILD_DIR:?}/CPackConfig.cmake" -B "$E2E_WORK/pkg" >"$E2E_WORK/cpack.out" 2>&1) ||
    { cat "$E2E_WORK/cpack.out"; fail "cpack builds the package"; finish; }
DEB=$(ls "$E2E_WORK"/pkg/dirmail_*.deb)
check "the package carries the build's version" [ "$(dpkg-deb -f "$DEB" Version)" = "${DIRMAIL_VERSION:?}" ]
check "section mail" [ "$(dpkg-deb -f "$DEB" Section)" = mail ]
check "printing is recommended" [ "$(dpkg-deb -f "$DEB" Recommends)" = "cups-bsd | lpr" ]
check "dependencies come from the binaries" grep -q "libc6" <<<"$(dpkg-deb -f "$DEB" Depends)"
LINT=$(lintian --fail-on error "$DEB" 2>&1); RC=$?
check "lintian finds no error" [ "$RC" -eq 0 ]
[ "$RC" -eq 0 ] || echo "$LINT"
CONTENTS=$(dpkg-deb -c "$DEB")
for path in ./usr/bin/dirmail ./usr/bin/dirmail-unhide ./usr/share/man/man1/dirmail.1.gz \
            ./usr/share/man/man8/dirmail-unhide.8.gz ./usr/share/doc/dirmail/copyright \
            ./usr/share/doc/dirmail/changelog.gz; do
    check "the package holds $path" grep -q " $path\$" <<<"$CONTENTS"
done
check "nothing in the package is privileged as shipped" eval '! grep -E "^-..[sS]|^-.....[sS]" <<<"$CONTENTS"'

# --- installed --------------------------------------------------------------------
if dpkg_retry -i "$DEB" >"$E2E_WORK/dpkg.out"; then
    installed=true
else
    cat "$E2E_WORK/dpkg.out"; fail "dpkg -i installs the package"; finish
fi
check "installed: dirmail --version" [ "$(/usr/bin/dirmail --version)" = "Mail v4.2 (dirmail $DIRMAIL_VERSION)" ]
check "installed: dirmail-unhide --version" grep -qF "$DIRMAIL_VERSION" <<<"$(/usr/bin/dirmail-unhide --version)"
check "installed: man -w dirmail" [ "$(man -w dirmail)" = /usr/share/man/man1/dirmail.1.gz ]
check "installed: man -w dirmail-unhide" [ "$(man -w 8 dirmail-unhide)" = /usr/share/man/man8/dirmail-unhide.8.gz ]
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

remove_package
check "removed: dirmail is gone" [ ! -e /usr/bin/dirmail ]
check "removed: its manual page is gone" [ ! -e /usr/share/man/man1/dirmail.1.gz ]
finish
