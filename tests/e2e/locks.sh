#!/usr/bin/env bash
# The lock on a mailbox between real runs: a fresh foreign lock file ends
# the run with code 8 and shows who holds it, a stale one is cleared, the
# lock of a killed run and lock files that hold no lock are taken over at
# once, a live holder's lock always stands (even one naming the same user),
# a lock let go within the attempts is waited for, and the program's own
# entry and tag.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
CLOCK="2026-12-22 10:30:00"   # the clock of the locking runs

fresh_box() {
    message "ANN FRED" "$(stamp)" U "Hello" "First line" >"$BOX"
    set_attr "$BOX" $((0x23))
}
# The run was refused and left the mailbox and the foreign lock alone.
refused() {   # refused WHAT LOCK-BYTES
    check "$1: code 8" [ "$RC" -eq 8 ]
    check "$1: message" out_has "Error 8: FRED's mailbox is locked."
    check "$1: mailbox untouched" eval 'summary "$BOX" | grep -q "^ANN|FRED||U|Hello|"'
    check "$1: signal untouched" attrs_are "$BOX" $((0x23))
    check "$1: lock file untouched" [ "$(od -An -c "$BOX.LOK")" = "$2" ]
}
# The run got the lock, read the message and let the lock go.
accepted() {
    check "$1: code 0" [ "$RC" -eq 0 ]
    check "$1: message shown" out_has "First line"
    check "$1: saved as read" eval 'summary "$BOX" | grep -q "^ANN|FRED|||Hello|"'
    check "$1: lock released" [ ! -e "$BOX.LOK" ]
}

# --- fresh and stale foreign lock files ----------------------------------
# Fresh: up to 5 minutes away from the clock, in either direction.
for held in 10:27:00 10:34:00 10:25:00; do
    fresh_box
    write_lock "$BOX" "$held" ANN
    LOCK=$(od -An -c "$BOX.LOK")
    run_headless_at "$CLOCK" fred "Q"
    refused "lock of $held" "$LOCK"
    check "lock of $held: the holder's entry shown before the error" \
        out_has "$held  Locked by ANN Error 8"
    check "lock of $held: not cleared" out_lacks "Old lock cleared"
done

# Stale: more than 5 minutes behind or ahead.
for held in 10:24:00 10:40:00; do
    fresh_box
    write_lock "$BOX" "$held" ANN
    run_headless_at "$CLOCK" fred "Q"
    accepted "lock of $held"
    check "lock of $held: entry and clearing shown" out_has "$held  Locked by ANN - Old lock cleared"
done

# A longer name that begins with the user's is someone else.
fresh_box
write_lock "$BOX" 10:29:00 freddy
LOCK=$(od -An -c "$BOX.LOK")
run_headless_at "$CLOCK" fred "Q"
refused "lock of freddy" "$LOCK"
check "lock of freddy: shown" out_has "10:29:00  Locked by freddy"

# On a terminal the banner is there while the attempts run, and the entry
# and the error stay on the screen after the exit.
fresh_box
write_lock "$BOX" 10:28:00 ANN
tmux_start_with term fred "$(clock_at "$CLOCK")"
check "terminal: the banner during the attempts" tmux_wait term "Mail v4.2"
check "terminal: still trying then" eval "! tmux_screen term | grep -q 'Error 8'"
check "terminal: the error" tmux_wait term "Error 8: FRED's mailbox is locked."
tmux_keys term Enter
check "terminal: code 8" tmux_exit term 8
check "terminal: the holder still visible" tmux_wait term "10:28:00  Locked by ANN"

# --- locks left by ended runs --------------------------------------------
# FRED's own lock of a run that ended (no live holder) is simply renewed.
# The entry names the holder as ID gives it.
fresh_box
write_lock "$BOX" 10:29:00 fred
run_headless_at "$CLOCK" fred "Q"
accepted "own lock of an ended run"
check "own lock of an ended run: nothing shown" out_lacks "Locked by"

# An empty or short lock file counts as the user's own.
for bytes in "" "10:29:00  Lock"; do
    fresh_box
    printf '%s' "$bytes" >"$BOX.LOK"
    run_headless_at "$CLOCK" fred "Q"
    accepted "lock file [$bytes]"
    check "lock file [$bytes]: nothing shown" out_lacks "Locked by"
done

# --- lock files no run holds, and that show it ---------------------------
# A run killed while it holds FRED's lock (at the notice of newly arrived
# mail): its entry is fresh and names FRED, but its tag proves it dead, so
# ANN's delivery takes it over at once, and so does FRED's next run.
fresh_box
tmux_start killed fred
check "killed holder: reading" tmux_wait killed "First line"
message "JIM FRED" "$(stamp)" U "Arrived" "Body" >>"$BOX"
set_attr "$BOX" $((0x23))
tmux_keys killed q
check "killed holder: at the notice, holding the lock" tmux_wait killed "You have more new messages waiting."
PID=$(mail_pid killed)
kill -9 "$PID"
check "killed holder: gone" wait_ended "$PID"
check "killed holder: its lock file left" [ -e "$BOX.LOK" ]
printf 'After the kill\r\n' >"$E2E_WORK/after.txt"
run_headless ann "" after.txt FRED
check "killed holder: ANN's delivery served (code $RC)" [ "$RC" -eq 0 ]
check "killed holder: the dead lock cleared" out_has "Locked by fred - Old lock cleared"
check "killed holder: delivered" grep -q "After the kill" "$BOX"
run_headless fred "Q"
check "killed holder: FRED's next run (code $RC)" [ "$RC" -eq 0 ]
check "killed holder: no lock left" [ ! -e "$BOX.LOK" ]

# Garbage, a symbolic link to a file outside, a directory: no lock at all.
# Taken over at once, and the file the link names is never touched.
printf 'precious\n' >"$E2E_WORK/outside"
for hostile in garbage link directory; do
    fresh_box
    case $hostile in
    garbage) head -c 60 /dev/zero | tr '\0' 'x' >"$BOX.LOK" ;;
    link) ln -s "$E2E_WORK/outside" "$BOX.LOK" ;;
    directory) mkdir "$BOX.LOK" ;;
    esac
    run_headless fred "Q"
    accepted "$hostile lock file"
    check "$hostile lock file: the file outside untouched" [ "$(cat "$E2E_WORK/outside")" = precious ]
    check "$hostile lock file: nothing left beside" eval '! ls -A "$E2E_MAIL" | grep -q "\.LKN$"'
done

# A lock file that is a second name of a file outside the mail directory,
# holding garbage or the entry of a run that ended: swapped out of the way
# at once, by the owner's run and by a send, and never written: the file
# outside keeps its bytes and its one other name.
printf 'for FRED\n' >"$E2E_WORK/note.txt"
for held in garbage dead; do
    for by in owner sender; do
        fresh_box
        case $held in
        garbage) head -c 60 /dev/zero | tr '\0' 'x' >"$E2E_WORK/linked" ;;
        dead) printf '09:00:00  Locked by ANN\0' >"$E2E_WORK/linked" ;;
        esac
        cp "$E2E_WORK/linked" "$E2E_WORK/linked.before"
        ln "$E2E_WORK/linked" "$BOX.LOK"
        what="hard-linked $held lock file, $by"
        if [ "$by" = owner ]; then
            run_headless fred "Q"
            accepted "$what"
        else
            run_headless ann "" note.txt FRED
            check "$what: code 0 (rc $RC)" [ "$RC" -eq 0 ]
            check "$what: delivered" [ "$(message_count "$BOX")" -eq 2 ]
            check "$what: lock released" [ ! -e "$BOX.LOK" ]
        fi
        check "$what: the file outside untouched" cmp -s "$E2E_WORK/linked" "$E2E_WORK/linked.before"
        check "$what: the file outside has one name again" [ "$(stat -c %h "$E2E_WORK/linked")" -eq 1 ]
        check "$what: nothing left beside" eval '! ls -A "$E2E_MAIL" | grep -q "\.LKN$"'
        rm -f "$E2E_WORK/linked" "$E2E_WORK/linked.before"
    done
done

# --- live holders ----------------------------------------------------------
# A lock that is let go within the attempts is waited for: the holder
# removes it a second after the run has started trying.
fresh_box
write_lock "$BOX" 10:29:00 ANN
( exec 9<"$BOX.LOK"; flock 9; sleep 1; rm -f "$BOX.LOK" ) &
LETGO=$!
wait_until eval "! flock -n '$BOX.LOK' true"
run_headless_at "$CLOCK" fred "Q"
wait "$LETGO"
accepted "lock let go"
check "lock let go: no entry shown" out_lacks "Locked by"

# A live holder's lock stands even when its entry is stale by the clock,
# and even when it names FRED himself (another run of FRED): only a lock
# whose holder has ended is judged by its entry.
for holder in "10:00:00 ANN" "10:29:00 fred"; do
    fresh_box
    write_lock "$BOX" $holder
    LOCK=$(od -An -c "$BOX.LOK")
    hold_lock "$BOX" 30
    run_headless_at "$CLOCK" fred "Q"
    refused "live lock [$holder]" "$LOCK"
    check "live lock [$holder]: the holder's entry shown" out_has "${holder/ /  Locked by } Error 8"
    check "live lock [$holder]: not cleared" out_lacks "Old lock cleared"
    kill "$HOLDER"; wait "$HOLDER" 2>/dev/null
done
rm -f "$BOX.LOK"

# --- the program's own lock, held by a real run ------------------------
# A run at the notice of newly arrived mail holds FRED's lock while it waits
# for the key: a second run of FRED and a sender to FRED are refused.
fresh_box
tmux_start holder fred
check "holder: reading" tmux_wait holder "First line"
printf 'Line one\r\n' >"$E2E_WORK/note.txt"
run_headless ann "" note.txt FRED
check "first send: code 0" [ "$RC" -eq 0 ]
tmux_keys holder q
check "holder: waits at the notice" tmux_wait holder "You have more new messages waiting."
check "holder: its entry" eval 'entry_of "$BOX.LOK" | grep -qxE "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]  Locked by fred"'
check "holder: the entry ends with its NUL at byte 25" [ "$(head -c 25 "$BOX.LOK" | tail -c1 | od -An -tu1 | tr -d ' ')" = 0 ]
# After it the tag: this boot, the holder's process, a copy of time and name.
HOLDER_TIME=$(entry_of "$BOX.LOK" | cut -c1-8)
check "holder: the tag after the entry" eval '[ "$(tail -c +26 "$BOX.LOK" | tr "\0" "\n" | head -n 1)" = \
    "TAG $(cat /proc/sys/kernel/random/boot_id) $(mail_pid holder) $HOLDER_TIME fred" ]'
check "holder: the tag ends with a NUL" [ "$(tail -c1 "$BOX.LOK" | od -An -tu1 | tr -d ' ')" = 0 ]
SNAPSHOT=$(cat "$BOX")

run_headless fred "Q"
check "second run of FRED: code 8" [ "$RC" -eq 8 ]
check "second run of FRED: message" out_has "Error 8: FRED's mailbox is locked."
check "second run of FRED: mailbox untouched" [ "$(cat "$BOX")" = "$SNAPSHOT" ]
check "second run of FRED: the live run's entry shown" out_has "Locked by fred Error 8"

printf 'Line two\r\n' >"$E2E_WORK/note2.txt"
run_headless ann "" note2.txt FRED
check "sender while held: FRED skipped, the holder named" out_has "Locked by fred - mailbox locked."
check "sender while held: code 11" [ "$RC" -eq 11 ]
check "sender while held: mailbox untouched" [ "$(cat "$BOX")" = "$SNAPSHOT" ]
check "sender while held: the sender's copy kept" grep -q "Line two" "$E2E_MAIL/ANN"

check "holder: ends" quit_session holder
check "holder: lock released" [ ! -e "$BOX.LOK" ]
check "holder: both messages of the run kept" subjects_are "$BOX" Hello ""
check "holder: attributes at rest" rest_attrs_right "$BOX"

# --- the lock at the end of a run ----------------------------------------
# Two runs of FRED: A waits at the notice of newly arrived mail, holding the
# lock, when B quits. B says so and tries once more; when A is still there
# B ends with code 8 and writes nothing.
end_lock_race held
SNAPSHOT=$(od -An -c "$BOX")
check "end lock held: B gives up" tmux_wait_long bheld "Error 8: Unable to write to mailbox"
check "end lock held: the holder shown" tmux_wait bheld "Locked by fred"
tmux_keys bheld Enter
check "end lock held: B code 8" tmux_exit bheld 8
check "end lock held: B wrote nothing" [ "$(od -An -c "$BOX")" = "$SNAPSHOT" ]
check "end lock held: A ends" quit_session aheld
check "end lock held: all three kept" subjects_are_set "$BOX" M1 M2 M3

# A lets the lock go during B's second attempt (A leaves the notice, loads
# the arrival and reads on): B saves its deletion and ends. A, who still
# holds M2, lets it go too when it ends: B's deletion stands, nothing is
# doubled.
rm -f "$BOX.LOK"
end_lock_race freed
check "end lock freed: B still trying" eval "! tmux_screen bfreed | grep -q 'Unable to write'"
tmux_keys afreed x
check "end lock freed: B saves and ends" tmux_exit bfreed 0
check "end lock freed: B's deletion saved" subjects_are_set "$BOX" M1 M3
check "end lock freed: A ends" quit_session afreed
check "end lock freed: B's deletion stands" subjects_are_set "$BOX" M1 M3
check "end lock freed: no lock left" [ ! -e "$BOX.LOK" ]
check "end lock freed: attributes at rest" rest_attrs_right "$BOX"

finish
