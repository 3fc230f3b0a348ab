#!/usr/bin/env bash
# A new user on an ordinary Linux host, who sets nothing but DIRMAIL: real
# users made for the test, a real bash login in tmux, session records on
# pseudo-terminals. No mail nag from the shell; the login is the user and
# reaches the logged-on users; which of DIRMAIL, MAIL, ID and MAIL_SHELL
# decides what; a lock left in either spelling of one user is that user's
# own; the doctor on a MAIL beside DIRMAIL; Space on the empty mailbox.
#
# The test runs in a mount namespace of its own with a tmpfs on /run that
# holds its session records, so nothing of the machine's sessions is seen
# or touched.

: "${MAIL_BIN:?}" "${E2E_LIB:?}"
. "$E2E_LIB/own_run.sh" firstcontact.sh fcrun
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
SESSIONS="python3 $E2E_LIB/sessions.py"

# Two users of the test with logins longer than 8 characters: their User
# IDs are their logins cleaned and cut to 8.
UA="fca$$x"
UB="fcb$$x"
A=$(tr a-z A-Z <<<"$UA" | cut -c1-8)
B=$(tr a-z A-Z <<<"$UB" | cut -c1-8)
W=$E2E_WORK
M=$E2E_MAIL
TERMINALS=""
cleanup() {
    # shellcheck disable=SC2086  # a list of ids
    [ -n "$TERMINALS" ] && kill $TERMINALS 2>/dev/null
    tmux -L "$E2E_TMUX" kill-server 2>/dev/null
    # A program that got its hangup may still be saving: wait for the
    # users' processes to end before their files go.
    local u
    for u in "$UA" "$UB"; do
        wait_until bash -c "! pgrep -u '$u' >/dev/null" || pkill -KILL -u "$u" 2>/dev/null
    done
    e2e_cleanup
    for u in "$UA" "$UB"; do
        userdel -f "$u" 2>/dev/null
        getent group "$u" >/dev/null && groupdel "$u" 2>/dev/null
    done
    return 0
}
trap cleanup EXIT
chmod 755 "$W"
for u in "$UA" "$UB"; do
    # A home of its own with the usual start-up files, as a new login gets.
    useradd --create-home --home-dir "$W/home.$u" --user-group --shell /bin/bash "$u" ||
        { echo "FAIL: useradd $u"; exit 1; }
done
BIN=/run/fcbin
mkdir -p "$BIN"
cp "$MAIL_BIN" "$BIN/dirmail"
: >/run/utmp
chmod 644 /run/utmp
chmod 777 "$M"
printf 'Hello from the first contact.\n' >"$W/note.txt"
chmod 644 "$W/note.txt"

# as USER VAR=VALUE... [-- ARGS...]: the program as USER, headless, with
# nothing in the environment but PATH, HOME and the assignments given.
as() {
    local user=$1; shift
    local envs=() home
    home=$(getent passwd "$user" | cut -d: -f6)
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do envs+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    OUT=$(cd "$W" && printf '%b' "${KEYS:-}" |
          setsid -w setpriv --reuid="$user" --regid="$user" --init-groups \
              env -i PATH=/usr/bin:/bin HOME="$home" "${envs[@]}" sh -c 'umask 0; exec "$@"' sh "$BIN/dirmail" "$@" 2>&1)
    RC=$?
}
has() { grep -qF -- "$1" <<<"$OUT" || { echo "--- output:"; echo "$OUT"; return 1; }; }
lacks() { ! grep -qF -- "$1" <<<"$OUT" || { echo "--- output:"; echo "$OUT"; return 1; }; }

kernel=$(uname -r | sed -E 's/^([0-9]+)\.([0-9]+).*/\1.\2/')

# --- Nothing but DIRMAIL: the login is the user ----------------------------
KEYS=Q as "$UA" DIRMAIL="$M"
check "DIRMAIL alone: ends with 0" [ "$RC" -eq 0 ]
check "DIRMAIL alone: the host services, named in the banner" has "Mail v4.2 ($(uname -s) $kernel)"
check "DIRMAIL alone: the login's mailbox" test -e "$M/$A"
KEYS=Q as "$UB" DIRMAIL="$M"

# The user is logged on: a session record on a terminal of B's.
$SESSIONS terminal "$UB" "$W/b.log" "$W/b.ready" &
TERMINALS+=" $!"
wait_until test -s "$W/b.ready" || { echo "FAIL: no terminal for $UB"; exit 1; }
: >"$M/NOTON"
as "$UA" DIRMAIL="$M" -- note.txt '**'
check "**: sent" [ "$RC" -eq 0 ]
check "**: B, logged on, got it from A's login" grep -qF "$A $B" "$M/$B"
check "**: a user not logged on did not" [ ! -s "$M/NOTON" ]
check "**: A's own copy in A's mailbox" grep -qF "Hello from the first contact." "$M/$A"

# A cron job as root without ID sends as ROOT and keeps its copy there.
OUT=$(cd "$W" && env -i PATH=/usr/bin:/bin DIRMAIL="$M" "$BIN/dirmail" --quiet note.txt "$B" 2>&1); RC=$?
check "root without ID: sent" [ "$RC" -eq 0 ]
check "root without ID: the sender is ROOT" grep -qF "ROOT $B" "$M/$B"
check "root without ID: its copy in ROOT" grep -qF "Hello from the first contact." "$M/ROOT"

# --- The environment, case by case ----------------------------------------
# DIRMAIL before MAIL, a wrong DIRMAIL never saved by MAIL; ID and
# MAIL_SHELL deciding who the user is. Each row: what is set (| between
# assignments), the exit code, and the mailbox made or a part of the error.
mkdir "$W/other"; chmod 777 "$W/other"
: >"$W/spool"
cases=(
    "DIRMAIL=$M|0|$A"
    "DIRMAIL=$M|MAIL=$W/spool|0|$A"
    "DIRMAIL=$M|MAIL=$W/other|0|$A"
    "DIRMAIL=$W/spool|MAIL=$M|3|Error 3: DIRMAIL must name the shared mail directory, but it names $W/spool, which is not a directory."
    "DIRMAIL=$W/none|MAIL=$M|3|Error 3: DIRMAIL must name the shared mail directory, but it names $W/none, which does not exist."
    "DIRMAIL=|MAIL=$M|3|Error 3: DIRMAIL is set but empty, so it names no mail directory."
    "MAIL=$M|0|$A"
    "MAIL=$W/spool|3|Error 3: MAIL must name the shared mail directory, but it names $W/spool, which is not a directory."
    "ID=|3|Error 3: No MAIL variable specified.  Unable to continue"
    "DIRMAIL=$M|ID=zed|0|ZED"
    "DIRMAIL=$M|ID=zed|MAIL_SHELL=host|0|$A"
    "DIRMAIL=$M|ID=yan|MAIL_SHELL=none|0|YAN"
    "DIRMAIL=$M|MAIL_SHELL=none|2|Error 2: No User ID set.  Unable to continue"
    "DIRMAIL=$M|MAIL_SHELL=nis|13|Error 13: Unknown MAIL_SHELL \"nis\": it must be \"host\", \"none\" or unset."
)
for c in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"$c"
    n=${#fields[@]}
    want_rc=${fields[n - 2]} want=${fields[n - 1]}
    [ "$want_rc" -eq 0 ] && rm -f "$M/$want"
    KEYS=Q as "$UA" "${fields[@]:0:n-2}"
    check "${fields[*]:0:n-2}: code $RC, expected $want_rc" [ "$RC" -eq "$want_rc" ]
    if [ "$want_rc" -eq 0 ]; then
        check "${fields[*]:0:n-2}: the mailbox $want" test -e "$M/$want"
    else
        check "${fields[*]:0:n-2}: the message" has "$want"
    fi
done
KEYS=Q as "$UA"
check "neither DIRMAIL nor MAIL: the line after the error names DIRMAIL" \
    has "Set DIRMAIL to the shared mail directory: dirmail --help shows the environment."
check "no mailbox was ever made in the other directories" [ -z "$(ls -A "$W/other")" ]

# --- A lock left in either spelling of one user -----------------------------
# Written as another host or a DOS client would (no flock, no tag), fresh:
# only the own-lock rule can take it at once. Before the rule knew both
# spellings each run waited its five seconds and ended with code 8.
leave_lock() { printf '%s  Locked by %s\0' "$(date +%H:%M:%S)" "$2" >"$M/$1.LOK"; chmod 666 "$M/$1.LOK"; }
leave_lock "$A" "$UA"
KEYS=Q as "$UA" DIRMAIL="$M" ID="$A"
check "login's spelling, run by ID: own lock, code 0" [ "$RC" -eq 0 ]
check "login's spelling, run by ID: nothing said of it" lacks "Locked by"
check "login's spelling: released" test ! -e "$M/$A.LOK"
leave_lock "$A" "$A"
KEYS=Q as "$UA" DIRMAIL="$M"
check "ID's spelling, run by login: own lock, code 0" [ "$RC" -eq 0 ]
check "ID's spelling: released" test ! -e "$M/$A.LOK"
leave_lock "$A" "$UB"
KEYS=Q as "$UA" DIRMAIL="$M"
check "another user's fresh lock still stands: code 8" [ "$RC" -eq 8 ]
rm -f "$M/$A.LOK"

# --- The doctor on a MAIL beside DIRMAIL --------------------------------------
G=$W/good
mkdir "$G"; chgrp "$UA" "$G"; chmod 2770 "$G"
doctor() { OUT=$(cd "$W" && umask 002 && env -i PATH=/usr/bin:/bin "$@" "$BIN/dirmail" --doctor 2>&1); RC=$?; }
doctor DIRMAIL="$G"
check "doctor, DIRMAIL alone: nothing wrong" [ "$RC" -eq 0 ]
doctor DIRMAIL="$G" MAIL="$W/other"
check "doctor, MAIL another directory: a finding" [ "$RC" -eq 1 ]
check "doctor, MAIL another directory: says so" has "DIRMAIL names the mail directory $G, but MAIL names another directory, $W/other"
check "doctor, MAIL another directory: the fix" has "fix: unset MAIL"
ln -s "$G" "$W/glink"
doctor DIRMAIL="$G" MAIL="$W/glink/"
check "doctor, MAIL the same directory by another path: a finding" [ "$RC" -eq 1 ]
check "doctor, MAIL the same directory by another path: named as the same" has "MAIL names the mail directory $G as DIRMAIL does"
check "doctor, MAIL the same directory: the nag named" has "\"You have new mail\" at every prompt"
doctor DIRMAIL="$G" MAIL=/var/mail/"$UA"
check "doctor, MAIL a mail spool: nothing wrong" [ "$RC" -eq 0 ]
check "doctor, MAIL a mail spool: a note" has "MAIL names /var/mail/$UA, not the mail directory"
doctor MAIL="$G"
check "doctor, MAIL alone: nothing wrong" [ "$RC" -eq 0 ]
check "doctor, MAIL alone: says to use DIRMAIL" has "name it by DIRMAIL instead (export DIRMAIL=$G; unset MAIL)"

# --- A real bash login ---------------------------------------------------------
# MAILCHECK=0 has bash look at its mail before every prompt. Each shell
# sends a message (the program locks, so the directory's time changes),
# and its next prompt shows whether bash took the directory for mail.
bash_login() {   # bash_login NAME VAR=VALUE
    tmux -L "$E2E_TMUX" new-session -d -s "$1" -x 100 -y 25 \
        "cd '$W' && exec setpriv --reuid=$UA --regid=$UA --init-groups env -i HOME='$W/home.$UA' TERM=xterm-256color PATH=/usr/bin:/bin MAILCHECK=0 $2 bash -il"
    # The prompt is spelt apart where it is typed, so that only the prompt
    # itself is waited for; the same for the lines echoed below.
    tmux_keys "$1" -l "PS1='[re''ady] '"; tmux_keys "$1" Enter
    tmux_wait "$1" "[ready]" || return 1
    # bash keeps the times in seconds: the send must come in a later one.
    sleep 1.1
    tmux_keys "$1" -l "$BIN/dirmail --quiet note.txt $B; echo \"[sent \$?]\""; tmux_keys "$1" Enter
    tmux_wait "$1" "[sent 0]" && tmux_keys "$1" Enter
    tmux_keys "$1" -l 'echo "[prompt" "again]"'; tmux_keys "$1" Enter
    tmux_wait "$1" "[prompt again]"
}
check "bash login with MAIL at the directory: starts" bash_login nag "MAIL=$M"
check "bash login with MAIL at the directory: the nag (the trap this avoids)" tmux_wait nag "mail in $M"
check "bash login with DIRMAIL: starts" bash_login quiet "DIRMAIL=$M"
check "bash login with DIRMAIL: no mail nag" tmux_lacks quiet "mail in"

# --- Space on the empty mailbox looks again -------------------------------------
rm -f "$M/$B"
tmux -L "$E2E_TMUX" new-session -d -s empty -x 80 -y 25 \
    "cd '$W' && umask 0 && exec setpriv --reuid=$UB --regid=$UB --init-groups env -i HOME='$W/home.$UB' TERM=xterm-256color PATH=/usr/bin:/bin DIRMAIL='$M' '$BIN/dirmail'"
check "empty mailbox: shown" tmux_wait empty "is empty."
as "$UA" DIRMAIL="$M" -- note.txt "$B"
check "empty mailbox: a message sent meanwhile" [ "$RC" -eq 0 ]
tmux_keys empty Space
check "Space: the message that arrived is shown" tmux_wait empty "Hello from the first contact."
tmux_keys empty q
wait_until test ! -e "$M/$B.LOK"

finish
