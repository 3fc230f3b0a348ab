#!/usr/bin/env bash
# Ctrl-Z bytes and endless text with the real program: a mailbox with a
# Ctrl-Z in the middle (from a DOS tool, an editor, a damaged append) keeps
# every message through the owner's rewrite and through a delivery; a file
# sent with a Ctrl-Z in it says what the Ctrl-Z left out; endless text on
# standard input ends by itself, and a signal ends it while it flows.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

M=$E2E_MAIL
TODAY=$(stamp)
Z=$'\x1a'

# --- the owner's plain q keeps what stands after a Ctrl-Z ---------------------
# Messages 1 and 2, a DOS end of text, then three more appended since; a
# Ctrl-Z inside a body line; and a closing Ctrl-Z with blanks after it.
{
    message "BOB ANN" "$TODAY" "" "one" "first"
    message "BOB ANN" "$TODAY" "" "two" "second"
    printf '%s' "$Z"
    message "JIM ANN" "$TODAY" "" "three" "third"
    message "JIM ANN" "$TODAY" "" "four" "a${Z}b"
    printf '%s\r\n' "$Z"
    message "SUPERVIS ANN" "$TODAY" "" "five" "fifth"
    printf '%s\r\n  \r\n%s%s' "$Z" "$Z" "$Z"
} >"$M/ANN"
set_attr "$M/ANN" 3
run_headless ann "q"
check "mid-file Ctrl-Z: q ends with 0" [ "$RC" -eq 0 ]
check "mid-file Ctrl-Z: every message is kept" subjects_are_set "$M/ANN" one two three four five
check "mid-file Ctrl-Z: the file is whole" summary "$M/ANN"
check "mid-file Ctrl-Z: none is left in the rewritten file" eval "! grep -q \$'\\x1a' '$M/ANN'"
check "mid-file Ctrl-Z: one inside a line became a space" eval 'summary "$M/ANN" | grep -qxF "JIM|ANN|||four|a b"'

# Deleting the first message behind the Ctrl-Z deletes that one only.
{
    message "BOB ANN" "$TODAY" "" "one" "first"
    printf '%s' "$Z"
    message "JIM ANN" "$TODAY" "" "two" "second"
    message "JIM ANN" "$TODAY" "" "three" "third"
} >"$M/ANN"
set_attr "$M/ANN" 3
# The last message is current at the start: D deletes "three".
run_headless ann "dq"
check "delete behind a Ctrl-Z: q ends with 0" [ "$RC" -eq 0 ]
check "delete behind a Ctrl-Z: only the deleted one goes" subjects_are_set "$M/ANN" one two

# --- a delivery keeps a short message standing after a Ctrl-Z -----------------
# A receipt after the DOS end of text fits in the last block the delivery
# looks at: it must not be cut away with the Ctrl-Z.
{
    message "BOB ANN" "$TODAY" "" "old" "old mail"
    printf '%s' "$Z"
    message "BOB" "$TODAY" R "Receipt" "read"
} >"$M/ANN"
set_attr "$M/ANN" 3
printf 'news\n' >"$E2E_WORK/news.txt"
run_headless bob "" --quiet news.txt ann
check "delivery after a Ctrl-Z: code 0" [ "$RC" -eq 0 ]
check "delivery after a Ctrl-Z: the receipt stays, the new message follows" \
    subjects_are "$M/ANN" old Receipt ""
run_headless ann "q"
check "delivery after a Ctrl-Z: the owner keeps all three" subjects_are_set "$M/ANN" old Receipt ""

# A closing Ctrl-Z is replaced by the new message, as a DOS append would.
message "BOB ANN" "$TODAY" "" "old" "old mail" >"$M/ANN"
printf '%s%s\r\n' "$Z" "$Z" >>"$M/ANN"
set_attr "$M/ANN" 3
run_headless bob "" --quiet news.txt ann
check "closing Ctrl-Z: replaced by the delivery" eval "! grep -q \$'\\x1a' '$M/ANN'"
check "closing Ctrl-Z: the file is whole" subjects_are "$M/ANN" old ""

# --- a file sent with a Ctrl-Z in it ------------------------------------------
: >"$M/ANN"; set_attr "$M/ANN" 3
{ seq -f 'line %g' 5; printf 'six%s\r\n' "$Z"; seq -f 'after %g' 24; } >"$E2E_WORK/dos.txt"
run_headless fred "" --quiet dos.txt ann
check "Ctrl-Z in line 6: code 0" [ "$RC" -eq 0 ]
check "Ctrl-Z in line 6: the six lines before it are sent" \
    eval '[ "$(summary "$M/ANN" | tail -n 1 | cut -d"|" -f6)" = "$(seq -f "line %g" 5 | paste -sd/)/six" ]'
check "Ctrl-Z in line 6: says what it left out" grep -qxF \
    "Only the first 6 lines of dos.txt were sent (a Ctrl-Z ends the text there): 24 lines left out." <<<"$OUT"
{ seq -f 'line %g' 3; printf '%s\r\n\r\n%s' "$Z" "$Z"; } >"$E2E_WORK/closed.txt"
run_headless fred "" --quiet closed.txt ann
check "closing Ctrl-Z in a file: code 0, nothing said" [ "$RC" -eq 0 ] && [ -z "$OUT" ]

# --- endless text on standard input -------------------------------------------
# `yes` never ends: the count of what is left out stops at its bound. The
# timeout only keeps a faulty build from hanging the script.
: >"$M/ANN"; set_attr "$M/ANN" 3
OUT=$(cd "$E2E_WORK" && yes | MAIL="$M" ID=fred timeout -k 10 120 "$MAIL_BIN" --quiet - ann 2>&1); RC=$?
check "yes: ends by itself with 0 (not $RC)" [ "$RC" -eq 0 ]
check "yes: says the count stopped" grep -qxF \
    "Only the first 23 lines of standard input were sent (a message holds at most 23): more than 100000 lines left out." <<<"$OUT"
check "yes: the 23 lines arrive" eval '[ "$(summary "$M/ANN" | tail -n 1 | cut -d"|" -f6)" = "$(yes | head -n 23 | paste -sd/)" ]'

# A signal while text still flows in ends the send: nothing is sent, code 11.
# The text keeps coming, a long line at a time, from a writer that never
# stops (the bounds are minutes away at its pace).
cat >"$E2E_WORK/trickle.py" <<'PY'
import sys, time
line = "more text " * 100 + "\n"
try:
    while True:
        sys.stdout.write(line); sys.stdout.flush(); time.sleep(0.002)
except BrokenPipeError:
    pass
PY
# More read than the 23 lines: the program is counting what it leaves out.
counting() { [ "$(awk '/^rchar/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0)" -gt 200000 ]; }
for sig in TERM INT HUP; do
    : >"$M/ANN"; set_attr "$M/ANN" 3
    rm -f "$E2E_WORK/pid" "$E2E_WORK/rc"
    (cd "$E2E_WORK" && python3 trickle.py 2>/dev/null | { MAIL="$M" ID=fred "$MAIL_BIN" --quiet - ann <&0 2>"$E2E_WORK/sig.err" & echo $! >"$E2E_WORK/pid"; wait $!; echo $? >"$E2E_WORK/rc"; }) &
    pipeline=$!
    wait_until test -s "$E2E_WORK/pid"
    pid=$(cat "$E2E_WORK/pid")
    check "SIG$sig while text flows: it was reading" wait_until counting "$pid"
    kill -"$sig" "$pid"
    wait_until eval "! kill -0 $pid 2>/dev/null"
    ended=$?
    kill -KILL "$pid" 2>/dev/null
    wait "$pipeline" 2>/dev/null
    check "SIG$sig while text flows: the run ends" [ "$ended" -eq 0 ]
    check "SIG$sig while text flows: code 11" [ "$(cat "$E2E_WORK/rc" 2>/dev/null)" = 11 ]
    check "SIG$sig while text flows: says nothing was sent" grep -qF "nothing was sent" "$E2E_WORK/sig.err"
    check "SIG$sig while text flows: ANN got nothing" [ ! -s "$M/ANN" ]
done

finish
