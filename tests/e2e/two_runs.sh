#!/usr/bin/env bash
# Two runs of one user on one mailbox (two terminals, a login script and a
# window): what either run deleted stays deleted, a message edited in one
# run and deleted in the other is kept, identical messages keep their
# number, a receipt and a transferred file happen once, and several runs
# reading and quitting while many senders deliver keep exactly the messages
# sent, every time.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
TODAY=$(stamp)

# Presses N in session NAME until it shows TEXT.
go_to() {
    local name=$1 text=$2 i
    for i in 1 2 3 4 5 6 7 8; do
        tmux_screen "$name" | grep -qF -- "$text" && return 0
        tmux_keys "$name" n
        sleep 0.2
    done
    tmux_wait "$name" "$text"
}
# The number of messages holding body line TEXT.
lines_of() { grep -c "^$1"$'\r$' "$BOX"; }
send() {   # send TEXT: ANN sends a one-line note to FRED from a script
    printf '%s\r\n' "$1" >"$E2E_WORK/note.txt"
    run_headless ann "" note.txt FRED
    check "send [$1]: code 0" [ "$RC" -eq 0 ]
}

# --- deletions, an edit and an arrival, in both orders ---------------------
# X and Y both show the mailbox. X deletes M1, then (after an arrival) Y
# deletes M2: neither deletion is undone. X edits FRED's own message, Y
# deletes it: the edited one is kept. Then X quits before Y, or after.
two_runs() {
    local X=$1 Y=$2 order=$3 tag="$1 then $2, $3"
    {
        message "ANN FRED" "$TODAY" "" "M1" "Body one"
        message "ANN FRED" "$TODAY" "" "M2" "Body two"
        message "ANN FRED" "$TODAY" "" "M3" "Body three"
        message "FRED ANN" "$TODAY" "" "Own" "Own words"
    } >"$BOX"
    set_attr "$BOX" 3
    tmux_start "$X" fred
    tmux_start "$Y" fred
    check "$tag: $X reading" tmux_wait "$X" "Own words"
    check "$tag: $Y reading" tmux_wait "$Y" "Own words"
    check "$tag: $X at M1" go_to "$X" "Body one"
    tmux_keys "$X" d
    check "$tag: $X's deletion saved" wait_until eval '[ "$(lines_of "Body one")" -eq 0 ]'
    send "Arrived"
    check "$tag: $Y at M2" go_to "$Y" "Body two"
    tmux_keys "$Y" d
    check "$tag: $Y's deletion saved" wait_until eval '[ "$(lines_of "Body two")" -eq 0 ]'
    check "$tag: $X's deletion not undone by $Y" [ "$(lines_of "Body one")" -eq 0 ]
    check "$tag: the arrival kept" [ "$(lines_of Arrived)" -eq 1 ]
    check "$tag: $X at its own message" go_to "$X" "Own words"
    tmux_keys "$X" e
    check "$tag: $X edits" tmux_wait "$X" "Press ESCAPE when finished"
    tmux_keys "$X" -l "Edited "
    tmux_keys "$X" Escape
    check "$tag: $X's edit saved" wait_until eval 'grep -q "^Edited Own words" "$BOX"'
    check "$tag: $Y at its own message" go_to "$Y" "Own words"
    tmux_keys "$Y" d
    check "$tag: $Y's deletion of it saved" wait_until eval '[ "$(grep -c "Own words" "$BOX")" -eq 1 ]'
    if [ "$order" = "first quits first" ]; then
        check "$tag: $X ends" quit_session "$X"
        check "$tag: $Y ends" quit_session "$Y"
    else
        check "$tag: $Y ends" quit_session "$Y"
        check "$tag: $X ends" quit_session "$X"
    fi
    check "$tag: what is left" subjects_are_set "$BOX" M3 "" Own
    check "$tag: the arrival once" [ "$(lines_of Arrived)" -eq 1 ]
    check "$tag: the edited message kept, once" [ "$(grep -c "^Edited Own words" "$BOX")" -eq 1 ]
    check "$tag: no other copy of it" [ "$(grep -c "Own words" "$BOX")" -eq 1 ]
    check "$tag: at rest" rest_attrs_right "$BOX"
    check "$tag: no lock left" [ ! -e "$BOX.LOK" ]
}
two_runs one two "first quits first"
two_runs three four "second quits first"

# --- identical messages --------------------------------------------------
# A script sends one text three times in one minute: three identical
# messages. X and Y read the first two; the third arrives, X reads it in
# at the notice of new mail; Y deletes one (or only saves) and ends; then X
# ends: two are left (or three), never more.
SENT_AT=$(date -d 'today 10:15:00' '+%Y-%m-%d %H:%M:%S')
identical() {
    local X=$1 Y=$2 key=$3 left=$4 tag="identical, $2 presses [$3]"
    : >"$BOX"
    set_attr "$BOX" 3
    printf 'The same text\r\n' >"$E2E_WORK/same.txt"
    for i in 1 2; do
        run_headless_at "$SENT_AT" ann "" same.txt FRED
        check "$tag: sent $i" [ "$RC" -eq 0 ]
    done
    check "$tag: two alike" [ "$(lines_of "The same text")" -eq 2 ]
    tmux_start "$X" fred
    tmux_start "$Y" fred
    check "$tag: $X reading" tmux_wait "$X" "The same text"
    check "$tag: $Y reading" tmux_wait "$Y" "The same text"
    run_headless_at "$SENT_AT" ann "" same.txt FRED
    check "$tag: the third sent" [ "$RC" -eq 0 ]
    tmux_keys "$X" q
    check "$tag: $X told of new mail" tmux_wait "$X" "You have more new messages waiting."
    tmux_keys "$X" x
    check "$tag: $X reads on" wait_until eval 'tmux_screen '"$X"' | head -n 1 | grep -qF Quit'
    inode=$(stat -c %i "$BOX")
    tmux_keys "$Y" "$key"
    check "$tag: $Y saved" wait_until eval '[ "$(stat -c %i "$BOX")" != "$inode" ]'
    check "$tag: $Y ends" quit_session "$Y"
    check "$tag: $X ends" quit_session "$X"
    check "$tag: $left left" [ "$(lines_of "The same text")" -eq "$left" ]
    check "$tag: nothing else" [ "$(message_count "$BOX")" -eq "$left" ]
}
identical five six d 2
identical seven eight Space 3

# --- first-view effects, once ----------------------------------------------
# A recorded-delivery message and a transferred file, both unread, and two
# runs that start together: one receipt goes back, and the file is offered
# by one run only, also while the other shows its message at the same time.
: >"$E2E_MAIL/ANN"   # where the receipt goes, empty
set_attr "$E2E_MAIL/ANN" 3
printf 'file contents\r\n' >"$E2E_MAIL/0000ABCD.TMF"
set_attr "$E2E_MAIL/0000ABCD.TMF" 7
{
    message "ANN FRED" "$TODAY" RU "Recorded" "Tell me you read it"
    printf 'ANN FRED\r\n%s\r\n\r\nTUV4.2\r\nA file\r\n0000ABCD.TMF REPORT.TXT\r\nHere it is\r\n\f\r\n' "$TODAY"
} >"$BOX"
set_attr "$BOX" $((0x23))
tmux_start r1 fred
tmux_start r2 fred
# Each run goes to the file's message (whichever message it showed first:
# the first run's rewrite may change the order the second loads) while
# neither has accepted the file: one offers it, the other shows the message.
on_file() { tmux_screen "$1" | grep -qF -e "has sent the file" -e "Here it is"; }
for s in r1 r2; do
    check "effects: $s shows a message" \
        wait_until eval 'on_file '"$s"' || tmux_screen '"$s"' | grep -qF "Tell me you read it"'
    on_file "$s" || tmux_keys "$s" n
    check "effects: $s at the file's message" wait_until on_file "$s"
done
offers=0
for s in r1 r2; do
    tmux_screen "$s" | grep -qF "has sent the file" && offers=$((offers + 1)) && offering=$s
done
check "effects: the file offered by one run at a time" [ "$offers" -eq 1 ]
tmux_keys "$offering" Enter
check "effects: the file copied" tmux_wait "$offering" "Here it is"
# Both go on to the recorded message and back: nothing is offered again.
for s in r1 r2; do
    tmux_keys "$s" n
    check "effects: $s at the recorded message" tmux_wait "$s" "Tell me you read it"
    tmux_keys "$s" n
    check "effects: $s back at the file's message" tmux_wait "$s" "Here it is"
    check "effects: $s offers nothing" tmux_lacks "$s" "has sent the file"
done
check "effects: one receipt" [ "$(grep -c "received at above time and date" "$E2E_MAIL/ANN")" -eq 1 ]
check "effects: the file received" grep -q "file contents" "$E2E_WORK/REPORT.TXT"
check "effects: the transfer copy gone" [ ! -e "$E2E_MAIL/0000ABCD.TMF" ]
check "effects: r1 ends" quit_session r1
check "effects: r2 ends" quit_session r2
check "effects: still one receipt" [ "$(grep -c "received at above time and date" "$E2E_MAIL/ANN")" -eq 1 ]
check "effects: both messages kept, without R and T" \
    [ "$(summary "$BOX" | cut -d'|' -f4 | paste -sd,)" = "," ]

# --- several runs reading while many senders deliver -------------------------
# Each trial: SENDERS scripts each send their one text ROUNDS times within
# one minute (identical messages) while OWNERS runs of FRED read and quit in
# a loop. The mailbox ends with exactly the messages whose sends succeeded.
TRIALS=${TWO_RUNS_TRIALS:-10}
SENDERS=16
ROUNDS=6
OWNERS=3
W=$E2E_WORK
FAKE="$(faketime_library)"
for k in $(seq 1 "$SENDERS"); do printf 'Note %d\r\n' "$k" >"$W/n$k.txt"; done
for trial in $(seq 1 "$TRIALS"); do
    rm -f "$W"/rc.* "$W/go" "$W/senders-done"
    message "JOE FRED" "$TODAY" U "Start" "Already here" >"$BOX"
    set_attr "$BOX" $((0x23))
    pids=()
    for k in $(seq 1 "$SENDERS"); do
        (
            cd "$W" || exit
            while [ ! -e "$W/go" ]; do sleep 0.01; done
            for m in $(seq 1 "$ROUNDS"); do
                MAIL="$E2E_MAIL" ID="send$k" LD_PRELOAD="$FAKE" FAKETIME="@$SENT_AT" \
                    "$MAIL_BIN" --quiet "n$k.txt" FRED </dev/null >/dev/null 2>&1
                echo $? >"$W/rc.$k.$m"
            done
        ) &
        pids+=($!)
    done
    for o in $(seq 1 "$OWNERS"); do
        (
            cd "$W" || exit
            while [ ! -e "$W/go" ]; do sleep 0.01; done
            # Reads a few messages (each marked read) and quits, reading on
            # at each notice of new mail, again and again until the senders
            # are done, and once more after.
            while :; do
                done_before=0
                [ -e "$W/senders-done" ] && done_before=1
                for i in 1 2 3; do printf nq; sleep 0.02; printf x; sleep 0.02; done 2>/dev/null |
                    MAIL="$E2E_MAIL" ID=fred "$MAIL_BIN" >/dev/null 2>&1
                rc=$?
                [ "$rc" -eq 0 ] || [ "$rc" -eq 8 ] || echo "$rc" >>"$W/owner-codes"
                [ "$done_before" -eq 1 ] && break
            done
        ) &
        pids+=($!)
    done
    touch "$W/go"
    wait_until eval '[ "$(ls "$W"/rc.* 2>/dev/null | wc -l)" -eq $((SENDERS * ROUNDS)) ]' ||
        wait_until eval '[ "$(ls "$W"/rc.* 2>/dev/null | wc -l)" -eq $((SENDERS * ROUNDS)) ]'
    touch "$W/senders-done"
    wait "${pids[@]}"
    delivered=0
    for k in $(seq 1 "$SENDERS"); do
        sent=0
        for m in $(seq 1 "$ROUNDS"); do
            rc=$(cat "$W/rc.$k.$m" 2>/dev/null || echo none)
            case $rc in
            0) sent=$((sent + 1)) ;;
            11) ;;
            *) fail "trial $trial: sender $k, send $m: exit code $rc" ;;
            esac
        done
        delivered=$((delivered + sent))
        check "trial $trial: sender $k's text as often as sent ($sent)" [ "$(lines_of "Note $k")" -eq "$sent" ]
    done
    check "trial $trial: exactly the messages sent" [ "$(message_count "$BOX")" -eq $((delivered + 1)) ]
    check "trial $trial: the mailbox whole" eval 'summary "$BOX" >/dev/null'
    check "trial $trial: no lock left" [ ! -e "$BOX.LOK" ]
    echo "trial $trial: $delivered of $((SENDERS * ROUNDS)) delivered, $(message_count "$BOX") in the mailbox"
done
check "owner runs ended with 0 (or 8, locked)" [ ! -e "$W/owner-codes" ]

finish
