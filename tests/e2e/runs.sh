#!/usr/bin/env bash
# Runs that end badly or overlap: a reading run that loses its terminal or
# gets a hangup or termination signal saves what the user did and lets the
# lock go; two runs of one user and a sender interleaved lose no message;
# kill -9 in the middle of rewrites never leaves a torn mailbox.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
TODAY=$(stamp)

# --- hangups while reading -------------------------------------------------
# FRED deletes the first message (saved at the next pass) and reads the
# third (not saved yet) when the terminal goes away or a signal comes.
three_unread() {
    {
        message "ANN FRED" "$TODAY" U "M1" "Body 1"
        message "ANN FRED" "$TODAY" U "M2" "Body 2"
        message "BOB FRED" "$TODAY" U "M3" "Body 3"
    } >"$BOX"
    set_attr "$BOX" $((0x23))
}
for how in kill-session HUP TERM; do
    three_unread
    tmux_start "$how" fred
    check "$how: first unread shown" tmux_wait "$how" "Body 1"
    tmux_keys "$how" d
    check "$how: the next one" tmux_wait "$how" "Body 2"
    tmux_keys "$how" n
    check "$how: the third" tmux_wait "$how" "Body 3"
    PID=$(mail_pid "$how")
    check "$how: the deletion saved, the third still unread in the file" \
        eval 'summary "$BOX" | grep -q "^BOB|FRED||U|M3|"'
    if [ "$how" = kill-session ]; then
        tmux -L "$E2E_TMUX" kill-session -t "$how"
    else
        kill -"$how" "$PID"
    fi
    check "$how: the run ends" wait_ended "$PID"
    [ "$how" = kill-session ] || check "$how: code 0" tmux_exit "$how" 0
    check "$how: the deletion kept" [ "$(subject_count "$BOX" M1)" -eq 0 ]
    check "$how: both others read" \
        [ "$(summary "$BOX" | cut -d'|' -f4,5 | sort | paste -sd,)" = "|M2,|M3" ]
    check "$how: read-only and hidden" attrs_are "$BOX" 3
    check "$how: lock released" [ ! -e "$BOX.LOK" ]
    check "$how: no rewrite file left" [ ! -e "$BOX.NEW" ]
done

# A hangup while the run still waits for its lock at the start just ends
# it, as a run that has read nothing: code 0, nothing touched.
three_unread
write_lock "$BOX" "$(date +%H:%M:%S)" ann
LOCK=$(od -An -c "$BOX.LOK")
hold_lock "$BOX" 30
tmux_start lockwait fred
wait_until eval '[ -n "$(mail_pid lockwait)" ]'
PID=$(mail_pid lockwait)
sleep 0.5
kill -HUP "$PID"
check "hangup in the lock wait: the run ends" wait_ended "$PID"
check "hangup in the lock wait: code 0" tmux_exit lockwait 0
check "hangup in the lock wait: no lock message" eval "! tmux_screen lockwait | grep -q 'mailbox is locked'"
check "hangup in the lock wait: the foreign lock untouched" [ "$(od -An -c "$BOX.LOK")" = "$LOCK" ]
check "hangup in the lock wait: the mailbox untouched" [ "$(summary "$BOX" | grep -c '||U|')" -eq 3 ]
kill "$HOLDER"; wait "$HOLDER" 2>/dev/null
rm -f "$BOX.LOK"

# A hangup at the notice of newly arrived mail (the lock held while the
# notice waits for its key): the rewrite follows at once, keeping the
# arrival, and the lock is let go.
for how in kill-session HUP; do
    three_unread
    tmux_start "at-$how" fred
    check "at notice, $how: reading" tmux_wait "at-$how" "Body 1"
    message "JIM FRED" "$TODAY" U "M4" "Body 4" >>"$BOX"
    set_attr "$BOX" $((0x23))
    tmux_keys "at-$how" q
    check "at notice, $how: notice" tmux_wait "at-$how" "You have more new messages waiting."
    check "at notice, $how: lock held" [ -e "$BOX.LOK" ]
    PID=$(mail_pid "at-$how")
    if [ "$how" = kill-session ]; then
        tmux -L "$E2E_TMUX" kill-session -t "at-$how"
    else
        kill -"$how" "$PID"
    fi
    check "at notice, $how: the run ends" wait_ended "$PID"
    check "at notice, $how: all four kept" subjects_are_set "$BOX" M1 M2 M3 M4
    check "at notice, $how: the shown one read" eval 'summary "$BOX" | grep -q "^ANN|FRED|||M1|"'
    check "at notice, $how: unread remain: archive" attrs_are "$BOX" $((0x23))
    check "at notice, $how: lock released" [ ! -e "$BOX.LOK" ]
done

# --- several runs of one user ------------------------------------------------
# Two sessions of FRED and ANN's sends interleaved: no message is lost, and
# none that arrived is doubled, and what one deleted stays deleted.
{
    message "ANN FRED" "$TODAY" "" "R1" "Old one"
    message "BOB FRED" "$TODAY" "" "R2" "Old two"
} >"$BOX"
set_attr "$BOX" 3
send() {   # send SUBJECT-FREE-TEXT: ANN sends a note to FRED from a script
    printf '%s\r\n' "$1" >"$E2E_WORK/$1.txt"
    run_headless ann "" "$1.txt" FRED
    check "send $1: code 0" [ "$RC" -eq 0 ]
}
tmux_start one fred
tmux_start two fred
check "one: reading" tmux_wait one "Old two"
check "two: reading" tmux_wait two "Old two"
send Third
tmux_keys one d
check "one: the deletion saved" wait_until eval '[ "$(subject_count "$BOX" R2)" -eq 0 ]'
check "one: the arrival kept by its save" grep -q Third "$BOX"
send Fourth
tmux_keys two n
check "two: moved" tmux_wait two "Old one"
tmux_keys two " "
check "two: its save keeps what one wrote and what arrived" \
    wait_until eval 'grep -q Fourth "$BOX" && [ "$(subject_count "$BOX" R2)" -eq 0 ]'
send Fifth
check "one: ends" quit_session one
send Sixth
check "two: ends" quit_session two
for body in "Old one" Third Fourth Fifth Sixth; do
    check "several runs: [$body] once" [ "$(grep -c "^$body"$'\r$' "$BOX")" -eq 1 ]
done
# One deleted R2 while the other still held it: it stays deleted.
check "several runs: R2 stays deleted" [ "$(subject_count "$BOX" R2)" -eq 0 ]
check "several runs: attributes at rest" rest_attrs_right "$BOX"
check "several runs: no lock left" [ ! -e "$BOX.LOK" ]

# FRED's own command-line send beside his reading session: the copy it keeps
# in FRED's mailbox survives the session's later saves.
message "ANN FRED" "$TODAY" "" "Own" "Reading this" >"$BOX"
set_attr "$BOX" 3
tmux_start reader fred
check "reader: reading" tmux_wait reader "Reading this"
printf 'Sent by FRED\r\n' >"$E2E_WORK/mine.txt"
run_headless fred "" mine.txt ANN
check "FRED's send: code 0" [ "$RC" -eq 0 ]
check "FRED's send: his copy" grep -q "Sent by FRED" "$BOX"
check "FRED's send: delivered" grep -q "Sent by FRED" "$E2E_MAIL/ANN"
tmux_keys reader d
check "reader: after the deletion" tmux_wait reader "Sent by FRED"
check "reader: the deletion saved" wait_until eval '! grep -q "Reading this" "$BOX"'
check "reader: ends" quit_session reader
check "the sent copy kept once" [ "$(grep -c "Sent by FRED" "$BOX")" -eq 1 ]
check "the deleted message stays deleted" eval '! grep -q "Reading this" "$BOX"'

# The mailbox removed while FRED reads (as the supervisor's Kill does): the
# next save writes the ring anew, so nothing FRED still holds is lost.
{
    message "ANN FRED" "$TODAY" "" "K1" "Kept one"
    message "ANN FRED" "$TODAY" "" "K2" "Kept two"
} >"$BOX"
set_attr "$BOX" 3
tmux_start removed fred
check "removed: reading" tmux_wait removed "Kept two"
rm -f "$BOX"
tmux_keys removed n
check "removed: next" tmux_wait removed "Kept one"
tmux_keys removed d
check "removed: the save writes the ring anew" wait_until eval 'subjects_are "$BOX" K2 >/dev/null'
check "removed: at rest" attrs_are "$BOX" 3
check "removed: ends" quit_session removed
check "removed: the ring kept" subjects_are "$BOX" K2

# --- kill -9 during rewrites -------------------------------------------------
# A large mailbox; each run deletes one message and saves, and is killed
# at a random moment. Whatever moment it was, the mailbox is
# the old one or the new one, whole: every message complete, none twice.
N=4000
numbered_mailbox "$BOX" "$N" "$TODAY"
set_attr "$BOX" 3
# Prints the number of messages; fails unless every message is whole and
# distinct and the file holds nothing else.
whole_count() {
    python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
if not data.endswith(b"\f\r\n"):
    sys.exit("torn end")
seen = set()
for chunk in data.split(b"\f\r\n")[:-1]:
    lines = chunk.split(b"\r\n")[:-1]
    m = re.fullmatch(rb"Msg (\d{5})", lines[4]) if len(lines) == 35 else None
    if not m or lines[:4] != [b"ANN FRED", lines[1], b"", b"V4.2"]:
        sys.exit("bad message: %r" % lines[:5])
    i = m.group(1)
    if lines[5:] != [b"%s-%02d %s" % (i, k, b"abcdefghij" * 6) for k in range(1, 31)]:
        sys.exit("bad body in Msg %s" % i.decode())
    if i in seen:
        sys.exit("Msg %s twice" % i.decode())
    seen.add(i)
print(len(seen))
PY
}
# A hangup or termination signal that comes while a save is being written
# waits for it: the run then saves once more and ends as a Quit would.
count=$N
for sig in HUP TERM; do
    tmux_start "big-$sig" fred
    check "signal in a rewrite, $sig: reading" tmux_wait "big-$sig" Quit
    PID=$(mail_pid "big-$sig")
    # Watches for the rewrite file from before the key, so as not to miss it.
    (
        end=$((SECONDS + 10))
        until [ -e "$BOX.NEW" ] || [ "$SECONDS" -ge "$end" ]; do :; done
        [ -e "$BOX.NEW" ] && echo "signal in a rewrite, $sig: sent while the rewrite file was there"
        kill -"$sig" "$PID"
    ) &
    WATCHER=$!
    tmux_keys "big-$sig" d
    wait "$WATCHER"
    check "signal in a rewrite, $sig: code 0" tmux_exit "big-$sig" 0
    check "signal in a rewrite, $sig: whole, the deletion saved" \
        eval '[ "$(whole_count "$BOX")" -eq $((count - 1)) ]'
    check "signal in a rewrite, $sig: no rewrite file left" [ ! -e "$BOX.NEW" ]
    check "signal in a rewrite, $sig: lock released" [ ! -e "$BOX.LOK" ]
    count=$((count - 1))
done

printf 'D' >"$E2E_WORK/keys"
run_deleting() { ( cd "$E2E_WORK" && MAIL="$E2E_MAIL" ID=fred exec "$MAIL_BIN" <keys >/dev/null 2>&1 ) & }
# One whole run first, to learn how long a run takes here: the kills fall
# in its second half, where the rewrites are.
started=$(date +%s%N)
run_deleting
wait $!
check "kill -9: a whole run deletes one message" [ "$(whole_count "$BOX")" -eq $((count - 1)) ]
span_ms=$(( ($(date +%s%N) - started) / 1000000 + 1 ))
count=$((count - 1))
torn=0 midway=0
for round in $(seq 1 20); do
    # A killed run leaves its lock file; its tag proves the run dead, so the
    # next run takes it over at once.
    run_deleting
    PID=$!
    if [ $((round % 2)) -eq 0 ]; then
        # Every other kill waits for a rewrite file to appear, then for up to
        # 9 ms: the moment the new mailbox is being written.
        until [ -e "$BOX.NEW" ] || ! kill -0 "$PID" 2>/dev/null; do :; done
        sleep "0.00$((RANDOM % 10))"
    else
        delay_ms=$(( span_ms / 2 + RANDOM % (span_ms / 2 + 1) ))
        sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
    fi
    kill -9 "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    [ -e "$BOX.NEW" ] && midway=$((midway + 1))
    if now=$(whole_count "$BOX"); then
        [ "$now" -eq "$count" ] || [ "$now" -eq $((count - 1)) ] ||
            { echo "--- round $round: $count messages became $now"; torn=$((torn + 1)); }
        count=$now
    else
        echo "--- round $round: mailbox not whole"
        torn=$((torn + 1))
        break
    fi
    attrs_are "$BOX" 3 || torn=$((torn + 1))
done
echo "kill -9: $midway of 20 kills left a rewrite file behind"
check "kill -9: the mailbox stayed whole, with at most one message gone per run" [ "$torn" -eq 0 ]

# A rewrite file and a lock left by a killed run are no mailboxes: FRED's
# next run takes his own old lock over and replaces the rewrite file, and a
# send to every user leaves such a file alone.
printf 'junk\r\n' >"$BOX.NEW"
write_lock "$BOX" "$(date +%H:%M:%S)" fred
run_headless fred "Q"
check "after the kills: code 0" [ "$RC" -eq 0 ]
check "after the kills: FRED's own old lock taken over silently" out_lacks "Locked by"
check "after the kills: every message whole" eval '[ "$(whole_count "$BOX")" -eq "$count" ]'
check "after the kills: no rewrite file left" [ ! -e "$BOX.NEW" ]
check "after the kills: no lock left" [ ! -e "$BOX.LOK" ]
check "after the kills: read-only and hidden" attrs_are "$BOX" 3

printf 'junk\r\n' >"$BOX.NEW"
printf 'To all\r\n' >"$E2E_WORK/all.txt"
run_headless ann "" all.txt "*"
check "send to all: code 0" [ "$RC" -eq 0 ]
check "send to all: not to the rewrite file" out_lacks "FRED.NEW"
check "send to all: the rewrite file untouched" [ "$(cat "$BOX.NEW")" = $'junk\r' ]
check "send to all: reached FRED" grep -q "To all" "$BOX"

finish
