#!/usr/bin/env bash
# The host shell (MAIL_SHELL=host) on real login sessions: two users made for
# the test, their sessions in the session records on pseudo-terminals, the
# notice helper set-group-ID tty. Who the user is, who is logged on, the
# immediate notices and where they land, and locks shared with runs without
# the host shell.
#
# The test runs in a mount namespace of its own with a tmpfs on /run that
# holds its session records, so the programs and the helper read them at the
# real path and nothing of the machine's sessions is seen or touched.

: "${MAIL_BIN:?}" "${NOTIFY_BIN:?}" "${E2E_LIB:?}"
. "$E2E_LIB/own_run.sh" hostshell.sh w12run
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"
SESSIONS="python3 $E2E_LIB/sessions.py"

# Two users of the test; their User IDs are their cleaned login names.
UA="w12a$$"
UF="w12f$$"
A=$(tr a-z A-Z <<<"$UA" | cut -c1-8)
F=$(tr a-z A-Z <<<"$UF" | cut -c1-8)
TERMINALS=""
cleanup() {
    # shellcheck disable=SC2086  # a list of ids
    [ -n "$TERMINALS" ] && kill $TERMINALS 2>/dev/null
    e2e_cleanup
    # A program that got its hangup may still be saving: -f removes the
    # users all the same.
    userdel -f "$UA" 2>/dev/null
    userdel -f "$UF" 2>/dev/null
}
trap cleanup EXIT
for u in "$UA" "$UF"; do
    useradd --no-create-home --user-group --shell /bin/sh "$u" || { echo "FAIL: useradd $u"; exit 1; }
done

# The programs where a set-group-ID file counts (the tmpfs of this test),
# the helper beside the program as in a build tree.
BIN=/run/w12bin
mkdir -p "$BIN"
cp "$MAIL_BIN" "$BIN/dirmail"
cp "$NOTIFY_BIN" "$BIN/dirmail-notify"
chgrp tty "$BIN/dirmail-notify"
chmod 2755 "$BIN/dirmail-notify"
: >/run/utmp
chmod 644 /run/utmp

chmod 755 "$E2E_WORK"
chmod 777 "$E2E_MAIL"
M=$E2E_MAIL
W=$E2E_WORK

# as USER COMMAND...: runs COMMAND as USER with a umask that keeps the
# mail directory shared, in a session of its own (no controlling terminal).
as() {
    local user=$1 groups=--init-groups; shift
    getent passwd "$user" >/dev/null || groups=--clear-groups
    (umask 0; cd "$W" && exec setsid -w setpriv --reuid="$user" --regid="$user" $groups "$@")
}
# host_run USER KEYS [ARGS...]: the program with the host shell, headless.
host_run() {
    local user=$1 keys=$2; shift 2
    OUT=$(printf '%b' "$keys" | as "$user" env MAIL="$M" MAIL_SHELL=host "$BIN/dirmail" "$@" 2>&1)
    RC=$?
}
# A terminal of USER with a session record; its line and slot in
# TERM_LINE and TERM_SLOT, what reaches it in LOG.
open_terminal() {
    local user=$1 log=$2 ready="$W/ready.$$.$RANDOM"
    : >"$log"
    $SESSIONS terminal "$user" "$log" "$ready" &
    TERM_PID=$!
    TERMINALS+=" $TERM_PID"
    wait_until test -s "$ready" || { echo "FAIL: no terminal for $user"; exit 1; }
    read -r TERM_LINE TERM_SLOT <"$ready"
}
# A tmux session of USER running the program with the host shell, logged
# on in the session records like any terminal: host_pane NAME USER.
host_pane() {
    local name=$1 user=$2
    tmux -L "$E2E_TMUX" new-session -d -s "$name" -x 80 -y 25 \
        "while [ ! -e '$W/go.$name' ]; do sleep 0.1; done; cd '$W' && umask 0 && exec setpriv --reuid=$user --regid=$user --init-groups env MAIL='$M' MAIL_SHELL=host TERM=xterm-256color '$BIN/dirmail'"
    local tty pid
    tty=$(tmux -L "$E2E_TMUX" display -p -t "$name" '#{pane_tty}')
    pid=$(tmux -L "$E2E_TMUX" display -p -t "$name" '#{pane_pid}')
    chown "$user:tty" "$tty"
    chmod 620 "$tty"
    PANE_SLOT=$($SESSIONS login "$user" "${tty#/dev/}" "$pid")
}
# Lets a pane made by host_pane start its program.
go() { : >"$W/go.$1.tmp"; mv "$W/go.$1.tmp" "$W/go.$1"; }
count_in() { grep -c -F -- "$2" "$1" 2>/dev/null || true; }
# Waits until LOG has received TEXT.
arrives() { wait_until grep -q -F -- "$2" "$1" || { echo "--- $1 holds:"; cat -A "$1"; return 1; }; }

# --- Who the user is, and the banner --------------------------------------
kernel=$(uname -r | sed -E 's/^([0-9]+)\.([0-9]+).*/\1.\2/')
host_run "$UA" 'Q' /D"$W"
ID=SOMEONE host_run "$UA" 'Q'
check "banner: the host's system and kernel version" grep -qF "Mail v4.2 ($(uname -s) $kernel)" <<<"$OUT"
check "the user is the login, ID is ignored" test -e "$M/$A"
check "no mailbox for ID" test ! -e "$M/SOMEONE"
host_run "$UF" 'Q'
check "second user's mailbox" test -e "$M/$F"
OUT=$(cd "$W" && MAIL="$M" ID=ann MAIL_SHELL=nis "$MAIL_BIN" </dev/null 2>&1); RC=$?
check "unknown MAIL_SHELL: code 13" [ "$RC" -eq 13 ]
check "unknown MAIL_SHELL: named with the accepted value" \
    grep -qF 'Unknown MAIL_SHELL "nis": it must be "host", "none" or unset.' <<<"$OUT"
OUT=$(printf 'Q' | as 54321 env MAIL="$M" MAIL_SHELL=host "$BIN/dirmail" 2>&1); RC=$?
check "a user id without a password entry: code 2" [ "$RC" -eq 2 ]
check "a user id without a password entry: no User ID" grep -qF "No User ID set.  Unable to continue" <<<"$OUT"
# BOB has a mailbox but no login session.
(umask 0; printf '' >"$M/BOB")

# --- Sessions: FRED's terminal, ANN's pane and another terminal of ANN's --
open_terminal "$UF" "$W/fred.log"; F_LINE=$TERM_LINE; F_PID=$TERM_PID
open_terminal "$UA" "$W/ann2.log"
host_pane ann "$UA"
go ann
check "ANN's mailbox screen" tmux_wait ann "Quit"

# The help pages carry their logged-on lines.
tmux_keys ann h
check "help page 1: the double star" tmux_wait ann "**  is a special address meaning everyone who is logged on"
tmux_keys ann n
check "help page 2: logged-on users in red" tmux_wait ann "Users who are actually logged on are"
tmux_keys ann f
check "help page 3: the I flag" tmux_wait ann "Flag I"
tmux_keys ann q
check "back at the mailbox screen" tmux_wait ann '$Dist Help List Quit Send'

# List: FRED is logged on (light red on blue), BOB is not.
tmux_keys ann l
check "list: prompt" tmux_wait ann "Enter the addressee :"
tmux_keys ann C-y
tmux_keys ann -l '*'
tmux_keys ann Enter
check "list: names shown" tmux_wait ann "BOB"
coloured=$(tmux -L "$E2E_TMUX" capture-pane -e -p -t ann)
check "list: FRED in light red on blue" grep -qE $'\e\\[44m.*\e\\[1m\e\\[31m *'"$F" <<<"$coloured"
check "list: BOB in the normal colour" grep -qF $'\e[37mBOB' <<<"$coloured"
[ "$e2e_failures" -eq 0 ] || { echo "--- coloured screen:"; cat -v <<<"$coloured" | head -12; }
check "list: back at the mailbox screen" tmux_strike ann

# send NAME SUBJECT FLAG-KEYS: a message from ANN's pane with these flags.
send() {
    tmux_keys ann s
    tmux_wait ann "Enter the addressee :" || return 1
    tmux_keys ann C-y
    tmux_keys ann -l "$1"
    tmux_keys ann Enter
    tmux_wait ann "Subject :" || return 1
    tmux_keys ann -l "$2"
    tmux_keys ann Enter
    tmux_wait ann "Immediate message . . ." || return 1
    local k
    for k in $(sed 's/./& /g' <<<"$3"); do tmux_keys ann "$k"; done
    tmux_keys ann Enter
}
wait_mailbox() { check "back at the mailbox screen" tmux_strike ann; }

check "immediate: the I flag is offered" send "$F" "Flash" ri
check "immediate: editor" tmux_wait ann "New message for $F"
tmux_keys ann -l "Read this at once."
tmux_keys ann Escape
check "immediate: flash sent on the status line" tmux_wait ann "- Flash message sent"
check "immediate: FRED's terminal got the notice" arrives "$W/fred.log" "$A has sent you an IMMEDIATE E-mail message."
check "immediate: with a line end before and a bell after" \
    grep -qaF $'\r\n'"$A has sent you an IMMEDIATE E-mail message."$'\a' "$W/fred.log"
check "immediate: ANN's other terminal got nothing" [ ! -s "$W/ann2.log" ]
wait_mailbox

# FRED reads it without a terminal of his own: the read notice reaches both
# of ANN's sessions, the pane where she is working and her other terminal.
host_run "$UF" 'Q'
check "read notice: on ANN's other terminal" arrives "$W/ann2.log" "$F is reading your IMMEDIATE message."
check "read notice: on ANN's pane" tmux_wait ann "$F is reading your IMMEDIATE message."
check "read notice: not on FRED's terminal" [ "$(count_in "$W/fred.log" "is reading")" -eq 0 ]

# mesg n on FRED's terminal: no notice, no "- Flash message sent".
chmod g-w "/dev/$F_LINE"
check "mesg n: send" send "$F" "Quiet" i
tmux_keys ann -l "Not now."
tmux_keys ann Escape
check "mesg n: delivered" tmux_wait ann "Strike a key when ready"
check "mesg n: no flash on the status line" tmux_lacks ann "- Flash message sent"
check "mesg n: nothing on FRED's terminal" [ "$(count_in "$W/fred.log" "IMMEDIATE E-mail")" -eq 1 ]
wait_mailbox
chmod g+w "/dev/$F_LINE"

# A transfer tells FRED the file's name.
printf 'data\r\n' >"$W/notes.txt"; chmod 644 "$W/notes.txt"
check "transfer: send" send "$F" "Files" t
check "transfer: file name asked" tmux_wait ann "File name :"
tmux_keys ann C-y
tmux_keys ann -l "$W/notes.txt"
tmux_keys ann Enter
check "transfer: editor" tmux_wait ann "New message for $F"
tmux_keys ann -l "Attached."
tmux_keys ann Escape
check "transfer: reported" tmux_wait ann "Transfer successful."
check "transfer: FRED told the file's name" arrives "$W/fred.log" "$A has just mailed you the file, notes.txt"
wait_mailbox

# "**" reaches the users who are logged on: FRED, not BOB.
printf 'To whoever is here.\r\n' >"$W/all.txt"; chmod 644 "$W/all.txt"
before_f=$(message_count "$M/$F"); before_b=$(message_count "$M/BOB")
host_run "$UA" '' "$W/all.txt" '**'
check "**: sent" [ "$RC" -eq 0 ]
check "**: FRED got it" [ "$(message_count "$M/$F")" -eq $((before_f + 1)) ]
check "**: BOB, not logged on, did not" [ "$(message_count "$M/BOB")" -eq "$before_b" ]

# FRED's session ends (its terminal goes with it): nobody is logged on.
kill "$F_PID"; wait "$F_PID" 2>/dev/null
host_run "$UA" '' "$W/all.txt" '**'
check "ended session: ** finds nobody" [ "$RC" -eq 5 ]
open_terminal "$UF" "$W/fred.log"

# The helper refuses a notice in another user's name, and writes a signed
# one as plain text only.
as "$UA" "$BIN/dirmail-notify" "$F has sent you an IMMEDIATE E-mail message." "$TERM_SLOT" 2>/dev/null; rc=$?
check "forged notice refused" [ "$rc" -eq 2 ]
check "forged notice: nothing on FRED's terminal" [ "$(count_in "$W/fred.log" "$F has sent")" -eq 0 ]
as "$UA" "$BIN/dirmail-notify" "$A "$'\e[2J\e]0;x\a'"hello" "$TERM_SLOT"; rc=$?
check "helper: a signed notice is written" [ "$rc" -eq 0 ]
check "helper: escape sequences never reach the terminal" arrives "$W/fred.log" "$A [2J]0;xhello"
cp "$NOTIFY_BIN" "$W/dirmail-notify-plain"; chmod 755 "$W/dirmail-notify-plain"
as "$UA" "$W/dirmail-notify-plain" "$A without privilege" "$TERM_SLOT"; rc=$?
check "helper without its privilege: another user's terminal is not reached" [ "$rc" -eq 1 ]
check "helper without its privilege: nothing written" [ "$(count_in "$W/fred.log" "without privilege")" -eq 0 ]
check "helper: no escape byte on FRED's terminal" bash -c '! grep -qaP "\x1b" "$1"' _ "$W/fred.log"

# --- Locks: runs with and without the host shell exclude each other ------
tmux_keys ann '$'
check "lock: list prompt" tmux_wait ann "Please enter the name of the distribution list :"
tmux_keys ann -l 'TEAM'
tmux_keys ann Enter
check "lock: ANN edits \$TEAM" tmux_wait ann 'Distribution list $TEAM'
check "lock: the lock file names ANN's login" wait_until grep -qaF "Locked by $UA" "$M/\$TEAM.LOK"
OUT=$(cd "$W" && printf '$TEAM\r' | MAIL="$M" ID=ZED "$MAIL_BIN" 2>&1)
check "lock: a run without the host shell stays out" grep -qF ' is locked.  Please try again later.' <<<"$OUT"
tmux_keys ann Escape
check "lock: list saved" tmux_wait ann 'Quit Send'

tmux_start zed ZED
check "lock: ZED's mailbox screen" tmux_wait zed "Quit"
tmux_keys zed '$'
check "lock: ZED's list prompt" tmux_wait zed "Please enter the name of the distribution list :"
tmux_keys zed -l 'CREW'
tmux_keys zed Enter
check "lock: ZED edits \$CREW" tmux_wait zed 'Distribution list $CREW'
host_run "$UA" '$CREW\r'
check "lock: a run with the host shell stays out, quietly" grep -qF ' is locked.  Please try again later.' <<<"$OUT"
check "lock: the holder is not shown with the host shell" bash -c '! grep -qF "Locked by ZED" <<<"$1"' _ "$OUT"
tmux_keys zed Escape
finish
