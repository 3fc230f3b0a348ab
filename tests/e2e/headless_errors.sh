#!/usr/bin/env bash
# Headless, every line that reports a failure goes to standard error and
# nowhere else, so that a script (and --quiet) sees it: the lists, Kill,
# the dialogs of Send, File, Print, and a received file.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
W=$E2E_WORK
mkdir -p "$W/a" "$W/nolpr"
printf 'A short note\n' >"$W/note.txt"
for b in ANN AL FRED SUPERVIS; do : >"$M/$b"; set_attr "$M/$b" 3; done
printf '$LOOP ANN\r\n' >"$M/\$LOOP"

# run USER KEYS [ARGS...]: headless in the work directory, keys from printf
# %b; the two streams in $OUT and $ERR, the exit status in $RC.
run() {
    local user=$1 keys=$2; shift 2
    (cd "$W" && printf '%b' "$keys" | env MAIL="$M" ID="$user" ${RUN_ENV:-} "$MAIL_BIN" "$@" >"$W/out" 2>"$W/err")
    RC=$?
    OUT=$(cat "$W/out"); ERR=$(cat "$W/err")
}
# on_stderr NAME TEXT: TEXT stands on standard error and not on standard output.
on_stderr() {
    check "$1: [$2] on standard error" grep -qF -- "$2" "$W/err"
    check "$1: [$2] not on standard output" eval '! grep -qF -- "$2" "$W/out"'
    if ! grep -qF -- "$2" "$W/err"; then echo "--- standard error:"; cat "$W/err"; echo "--- standard output:"; cat "$W/out"; fi
}

run fred "" --quiet note.txt '$loop'
check "nested list: the send reached ANN (exit $RC)" [ "$RC" -eq 0 ]
on_stderr "nested list, quiet" 'Distribution list $LOOP nested too deeply.'

hold_live_lock "$M/\$TEAM"
run fred '$team\r q'
release_live_lock "$M/\$TEAM"
on_stderr "locked list" '$TEAM is locked.  Please try again later.'

run supervis 'ka*\r q'
on_stderr "Kill of two" "The program will not permit you to kill more than one"
check "Kill of two: both mailboxes kept" [ -e "$M/ANN" ] && [ -e "$M/AL" ]

# Send: a file to read in that is missing, one to transfer that is missing,
# then nothing to send.
run fred 's\x19ann\rSubject\rft\r\x19nosuch.txt\r\x19\r\x19nosuch.bin\r\x19\r\x1b q'
on_stderr "read from file" "nosuch.txt is not available, or is empty."
on_stderr "file to transfer" "nosuch.bin"
on_stderr "empty message" "No message to send."

message "ANN FRED" "09:00 - Monday, 21 Dec 26" "" "Old" "read already" >"$M/FRED"
run fred "f\x19$W/none/x.txt\r\x19\r q"
on_stderr "File" "Incorrect pathname."
RUN_ENV="PATH=$W/nolpr" run fred 'p q'
on_stderr "Print" "The message was not printed"

# A received file: a target in a missing directory, then a copy that fails.
: >"$M/0BADC0DE.TMF"; set_attr "$M/0BADC0DE.TMF" 6
message "JOE ANN" "09:05 - Monday, 21 Dec 26" TU "Empty" "0BADC0DE.TMF keep.txt" "Nothing in it" >"$M/ANN"
run ann "\x19$W/none/keep.txt\r\x19$W/a/keep.txt\r q"
on_stderr "receive: a target that cannot be" "$W/none/keep.txt"
check "receive: the offer itself on standard output" grep -qF "keep.txt - press ENTER to accept." "$W/out"
on_stderr "receive: the copy fails" "Transfer failed."

finish
