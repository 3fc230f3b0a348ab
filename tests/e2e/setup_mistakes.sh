#!/usr/bin/env bash
# The commonest mistakes in setting up a shared mail directory, made by real
# users (permission bits stop nobody who runs as root): each must name its
# real cause, on standard error, with the right exit code.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
    echo "skipped: making users needs root, useradd and setpriv"
    exit 0
fi

GROUP=w10mail
USERS=(w10ann w10bob w10zed)
remove_users() {
    local u
    for u in "${USERS[@]}"; do userdel "$u" 2>/dev/null; done
    groupdel "$GROUP" 2>/dev/null
}
trap 'remove_users; e2e_cleanup' EXIT
remove_users
groupadd "$GROUP" || { echo "skipped: no group can be made here"; exit 0; }
useradd -M -N -g "$GROUP" -s /usr/sbin/nologin w10ann
useradd -M -N -g "$GROUP" -s /usr/sbin/nologin w10bob
useradd -M -N -g nogroup -s /usr/sbin/nologin w10zed 2>/dev/null || useradd -M -N -s /usr/sbin/nologin w10zed

# The directory as README sets it up: the group's, set-group-ID, no sticky bit.
M=$E2E_MAIL
chmod 755 "$E2E_WORK"
chgrp "$GROUP" "$M"
chmod 2770 "$M"
printf 'A short note\n' >"$E2E_WORK/note.txt"
chmod 644 "$E2E_WORK/note.txt"

# as USER UMASK [VAR=VALUE...] -- ARGS...: the program as that user, with
# MAIL and ID set for it; results in RC, OUT and ERR.
as() {
    local user=$1 mask=$2; shift 2
    local envs=("MAIL=$M" "ID=${user#w10}")
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    (cd "$E2E_WORK" && umask "$mask" && setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
        env "${envs[@]}" "$MAIL_BIN" "$@" </dev/null >"$E2E_WORK/out" 2>"$E2E_WORK/err")
    RC=$?
    OUT=$(cat "$E2E_WORK/out"); ERR=$(cat "$E2E_WORK/err")
}
is() {   # is WHAT GOT WANTED
    [ "$2" = "$3" ] && return 0
    echo "--- $1:"; printf '%s\n' "$2" | cat -A; echo "--- expected:"; printf '%s\n' "$3" | cat -A
    return 1
}
nothing_made() { [ -z "$(ls -A "$M")" ] || { echo "--- the mail directory holds:"; ls -la "$M"; return 1; }; }

# --- a user outside the directory's group --------------------------------------
# No lock file can be made: that is the cause, not a lock held by anyone.
as w10zed 002 --
check "outside the group: code 1" [ "$RC" -eq 1 ]
check "outside the group: the cause" is "standard error" "$ERR" \
    "Error 1: Unable to open mailbox file $M/ZED (cannot create files in $M: Permission denied)"
check "outside the group: nothing on standard output but the banner" is "standard output" "$OUT" $'\nMail v4.2'
as w10zed 002 -- note.txt ann
check "outside the group, sending: code 1" [ "$RC" -eq 1 ]
check "outside the group: nothing made" nothing_made
# --check cannot look: that is no answer of "no new mail".
as w10zed 002 -- --check
check "outside the group, --check: code 74" [ "$RC" -eq 74 ]
check "outside the group, --check: the cause" is "standard error" "$ERR" \
    "Runtime error 5: Permission denied ($M/ZED)"
check "outside the group, --check: no output" is "standard output" "$OUT" ""
# MAIL below a directory that user cannot search.
as w10zed 002 MAIL="$M/sub" --
check "MAIL out of reach: code 3" [ "$RC" -eq 3 ]
check "MAIL out of reach: said so" is "standard error" "$ERR" \
    "Error 3: MAIL must name the shared mail directory, but it names $M/sub, which cannot be reached (Permission denied).  Unable to continue"

# --- a mailbox made with umask 022 ---------------------------------------------------
as w10ann 022 --
check "umask 022: ANN's run ends" [ "$RC" -eq 0 ]
check "umask 022: the mailbox is not group-writable" [ "$(stat -c %a "$M/ANN")" = 644 ]
as w10bob 002 -- note.txt ann
check "umask 022: code 11" [ "$RC" -eq 11 ]
check "umask 022: the reason on standard error" is "standard error" "$ERR" \
    $'ANN - unable to open mailbox. (Permission denied)  \nError 11: The message did not reach every addressee.'
check "umask 022: the rest on standard output" is "standard output" "$OUT" $'\nMail v4.2\nSending message to: '
check "umask 022: ANN got nothing" [ ! -s "$M/ANN" ]
check "umask 022: BOB keeps his copy" eval 'summary "$M/BOB" | grep -q "^BOB|ANN|||"'
check "umask 022: no lock left" eval '! ls "$M" | grep -q LOK'

# --- MAIL left at the login's spool file ---------------------------------------------
if [ ! -e /var/mail/w10ann ]; then
    as w10ann 002 MAIL=/var/mail/w10ann --
    check "spool MAIL: code 3" [ "$RC" -eq 3 ]
    check "spool MAIL: says it does not exist" is "standard error" "$ERR" \
        "Error 3: MAIL must name the shared mail directory, but it names /var/mail/w10ann, which does not exist.  Unable to continue"
    check "spool MAIL: nothing made there" [ ! -e /var/mail/w10ann ]
fi

finish
