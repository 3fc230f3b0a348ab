#!/usr/bin/env bash
# Sending mail with the real program: the command-line send checked byte for
# byte in every mailbox it touches, with its exit codes, and Answer, Send,
# Copy and Edit typed on a terminal.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

NOW="2026-12-22 10:30:00"
STAMP="10:30 - Tuesday, 22 Dec 26"
M=$E2E_MAIL

# Long lines wrap at 80 columns as on the screen: look at the joined text.
has() { [[ "${OUT//$'\n'/}" == *"$1"* ]] || { echo "--- output:"; echo "$OUT"; return 1; }; }
attr_is() { local got; got=$(attr_of "$1"); [ "$got" = "$2" ] || { echo "--- $1 has attributes $got, not $2"; return 1; }; }
no_locks() { ! compgen -G "$M/*.LOK" >/dev/null || { echo "--- lock files left:"; ls "$M"; return 1; }; }

# ---------------------------------------------------------------------------
# Command-line send, headless.

message "JOE ANN" "09:00 - Monday, 21 Dec 26" "" "Old" "Already here" >"$M/ANN"
set_attr "$M/ANN" 3
cp "$M/ANN" "$E2E_WORK/ann.before"
: >"$M/BOB"
long=$(printf 'x%.0s' $(seq 1 100))
{
    printf 'Hello Ann\r\n'
    printf 'tab\there\n'            # LF alone ends a line too; the tab stops at column 9
    printf '\n'                     # an empty line is kept
    printf '%s\r\n' "$long"         # cut to 79 characters
    for i in $(seq 5 30); do printf 'line %d\n' "$i"; done   # only 23 lines in all
} >"$E2E_WORK/note.txt"
body=("Hello Ann" "tab     here" "" "${long:0:79}")
for i in $(seq 5 23); do body+=("line $i"); done

run_headless_at "$NOW" fred "" note.txt ann bob
check "send to two: code 0" [ "$RC" -eq 0 ]
check "send to two: status lines" has "Sending message to: BOB ANN "
check "send to two: ANN's mailbox keeps the old message and gets the new one" \
    same_bytes "$M/ANN" < <(cat "$E2E_WORK/ann.before"; message "FRED ANN BOB " "$STAMP" U "" "${body[@]}")
check "send to two: a mailbox that was empty gets the message" \
    same_bytes "$M/BOB" < <(message "FRED ANN BOB " "$STAMP" U "" "${body[@]}")
check "send to two: the sender keeps a copy, not unread" \
    same_bytes "$M/FRED" < <(message "FRED ANN BOB " "$STAMP" "" "" "${body[@]}")
check "send to two: addressees read-only, hidden and archive" attr_is "$M/ANN" 35
check "send to two: a mailbox without attributes gets them" attr_is "$M/BOB" 35
check "send to two: the sender's mailbox read-only and hidden" attr_is "$M/FRED" 3
check "send to two: no lock left" no_locks

# One addressee: the address becomes that name alone; the sender's copy goes
# after the one already there. A torn message at the end of JOE's mailbox
# (a delivery that died midway) is ended first, so the new one stays whole.
printf 'Short note\n' >"$E2E_WORK/short.txt"
{ printf 'ANN JOE\r\n09:00 - Monday, 21 Dec 26\r\n\r\nUV4.2\r\n\r\nHalf a li'; } >"$M/JOE"
set_attr "$M/JOE" 3
cp "$M/FRED" "$E2E_WORK/fred.before"
run_headless_at "$NOW" fred "" short.txt ../x $'j\ro\ne'
check "send to one: code 11 for the unknown word, JOE still served" [ "$RC" -eq 11 ]
check "send to one: the path word is cleaned and unknown" has 'Addressee, "X", is not known'
check "send to one: control characters gone from the address" \
    same_bytes "$M/JOE" < <(printf 'ANN JOE\r\n09:00 - Monday, 21 Dec 26\r\n\r\nUV4.2\r\n\r\nHalf a li\r\n\f\r\n'
                            message "FRED JOE" "$STAMP" U "" "Short note")
check "send to one: the sender's copy follows the first" \
    same_bytes "$M/FRED" < <(cat "$E2E_WORK/fred.before"; message "FRED JOE" "$STAMP" "" "" "Short note")
check "send to one: no lock left" no_locks

# Every word counts, though the address kept in the messages is cut to 80.
words=()
for i in $(seq 11 22); do : >"$M/USER$i"; words+=("user$i"); done
run_headless_at "$NOW" fred "" short.txt "${words[@]}"
check "twelve addressees: code 0" [ "$RC" -eq 0 ]
all=""; for i in $(seq 11 22); do all+="USER$i "; done
for i in $(seq 11 22); do
    check "twelve addressees: USER$i served" \
        same_bytes "$M/USER$i" < <(message "FRED ${all:0:80}" "$STAMP" U "" "Short note")
done
tail -n 7 "$M/FRED" >"$E2E_WORK/fred.last"
check "twelve addressees: the sender's copy names the first 80 characters" \
    same_bytes "$E2E_WORK/fred.last" < <(message "FRED ${all:0:80}" "$STAMP" "" "" "Short note")
# (Read back, that sender line keeps only its first 80 characters: start the
# sender's mailbox afresh for the cases below.)
: >"$M/FRED"; set_attr "$M/FRED" 3

# Exit code 4: no file, an empty file, a directory; nothing is sent.
: >"$E2E_WORK/empty.txt"
mkdir -p "$E2E_WORK/adir"
for f in missing.txt empty.txt adir; do
    for b in ANN BOB FRED; do cp "$M/$b" "$E2E_WORK/$b.before"; done
    run_headless fred "" "$f" ann
    check "$f: code 4" [ "$RC" -eq 4 ]
    if [ "$f" = adir ]; then words="cannot be read (Is a directory)"; else words="does not exist, or is empty"; fi
    check "$f: message" has "Error 4: $f $words"
    for b in ANN BOB FRED; do
        check "$f: $b unchanged" cmp -s "$M/$b" "$E2E_WORK/$b.before"
    done
done

# Exit code 5: no addressee results (an unknown word, the sender alone, a
# word with a path that is cleaned into an unknown one).
for words in "nosuch" "fred" "sub/x" "../x/."; do
    cp "$M/FRED" "$E2E_WORK/FRED.before"
    # shellcheck disable=SC2086  # the words are split on purpose
    run_headless fred "" note.txt $words
    check "[$words]: code 5" [ "$RC" -eq 5 ]
    check "[$words]: message" has "Error 5: Addressees cannot be found"
    check "[$words]: the sender's mailbox unchanged" cmp -s "$M/FRED" "$E2E_WORK/FRED.before"
done
run_headless fred "" note.txt nosuch
check "unknown word: named" has 'Addressee, "NOSUCH", is not known to the mail system.'

# After a send of short.txt to ANN and BOB that BOB could not take: code 11,
# BOB untouched, ANN served, the sender's copy kept. partly_served CASE STATUS
partly_served() {
    local what=$1 status=$2
    check "$what: code 11" [ "$RC" -eq 11 ]
    # (The line may show the holder's lock entry before the status.)
    check "$what: status line" bash -c '[[ "$1" == *"BOB "*"$2"* ]]' - "$(grep '^BOB ' <<<"$OUT")" "$status"
    check "$what: BOB gets nothing" cmp -s "$M/BOB" "$E2E_WORK/BOB.before"
    check "$what: ANN served" \
        same_bytes "$M/ANN" < <(cat "$E2E_WORK/ANN.before"; message "FRED ANN BOB " "$STAMP" U "" "Short note")
    check "$what: the sender keeps the copy" \
        same_bytes "$M/FRED" < <(cat "$E2E_WORK/FRED.before"; message "FRED ANN BOB " "$STAMP" "" "" "Short note")
}

# Exit code 11: one addressee's mailbox is locked by a live run. The other
# is served and the sender keeps the copy; the lock is left alone.
for b in ANN BOB FRED; do cp "$M/$b" "$E2E_WORK/$b.before"; done
check "live lock: taken" hold_live_lock "$M/BOB"
run_headless_at "$NOW" fred "" short.txt ann bob
cp "$M/BOB.LOK" "$E2E_WORK/BOB.LOK.after"
release_live_lock "$M/BOB"
partly_served "live lock" "- mailbox locked.  "
check "live lock: the holder's lock file stays" \
    same_bytes "$E2E_WORK/BOB.LOK.after" < <(printf '10:29:00  Locked by JOE\0')

# Exit code 11: a mailbox that cannot be written (immutable; the tests run
# as root, where permission bits stop nothing).
if chattr +i "$M/BOB" 2>/dev/null; then
    for b in ANN BOB FRED; do cp "$M/$b" "$E2E_WORK/$b.before"; done
    run_headless_at "$NOW" fred "" short.txt ann bob
    chattr -i "$M/BOB"
    partly_served "unwritable" "- unable to open mailbox. (Operation not permitted)  "
    check "unwritable: no lock left" no_locks
else
    echo "note: this file system has no immutable files; the unwritable mailbox is not tried"
fi

# ---------------------------------------------------------------------------
# Answer, Send and Copy on a terminal.

rm -f "$M"/*
message "ANN FRED" "10:00 - Tuesday, 22 Dec 26" AU "Lunch" "Are we meeting at one?" >"$M/FRED"
set_attr "$M/FRED" $((0x23))
for b in ANN BOB JOE; do : >"$M/$b"; set_attr "$M/$b" 3; done
row() { tmux_screen fred | sed -n "$1p"; }
row_is() { local got; got=$(row "$1"); [ "$got" = "$2" ] || { echo "--- row $1: [$got]"; return 1; }; }

tmux_start_with fred FRED "$(clock_at "$NOW")"
check "screen: message shown" tmux_wait fred "Are we meeting at one?"
check "screen: a message to answer offers no Copy, Delete or Edit" \
    row_is 1 '$Dist Answer File Help List Print Quit Send'

# Answer with L: the subject gets "Reply: ", the answer goes to the author.
tmux_keys fred a
check "answer: flags screen" tmux_wait fred "Press ENTER when satisfied with your choices."
check "answer: heading" row_is 2 " Message to ANN"
tmux_keys fred l
check "answer: L switched on" tmux_wait fred "Lock out edit/copy. . .  YES    Press \"L\" to change"
tmux_keys fred Enter
check "answer: editor" tmux_wait fred "Answer to ANN"
tmux_keys fred -l "Yes, at one."
tmux_keys fred Escape
check "answer: back on the mailbox screen" tmux_wait fred " From FRED to ANN, $STAMP   Flags : L"
check "answer: delivered" \
    same_bytes "$M/ANN" < <(message "FRED ANN" "$STAMP" LU "Reply: Lunch" "Yes, at one.")
check "answer: ANN's mailbox signals new mail" attr_is "$M/ANN" 35

# Send to two typed addressees: the prompt offers the last address; no
# transfer is offered for two; P and R chosen.
tmux_keys fred s
check "send: addressee prompt offers the last address" tmux_wait fred "Enter the addressee : ANN"
tmux_keys fred C-y
tmux_keys fred -l "ann joe"
tmux_keys fred Enter
check "send: subject prompt" tmux_wait fred "Subject :"
tmux_keys fred -l "Plans"
tmux_keys fred Enter
check "send: flags screen" tmux_wait fred "Press ENTER when satisfied with your choices."
check "send: heading" row_is 2 " Message to ANN JOE"
check "send: reading from a file offered" tmux_wait fred 'Read message from file.   NO    Press "F" to change'
check "send: no transfer for two addressees" tmux_lacks fred 'Transfer a file'
check "send: no immediate flag without NetWare" tmux_lacks fred 'Immediate message'
tmux_keys fred p
check "send: P on" tmux_wait fred 'Recipient must Print. .  YES'
tmux_keys fred r
check "send: R on" tmux_wait fred 'Recorded delivery . . .  YES'
# I is not offered without NetWare: its key does nothing. The body comes
# from a file, after a name that does not exist.
tmux_keys fred i
tmux_keys fred f
check "send: F on" tmux_wait fred 'Read message from file.  YES'
tmux_keys fred Enter
check "send: read-from-file dialog" tmux_wait fred " Reading the message in from a text file"
check "send: it names the addressees" tmux_wait fred "able to edit it before finally sending it to ANN JOE."
check "send: the current directory offered" row_is 11 "File name : $E2E_WORK/"
tmux_keys fred -l "nosuch.txt"
tmux_keys fred Enter
check "send: a missing file is named" tmux_wait fred "$E2E_WORK/nosuch.txt is not available, or is empty."
printf 'Line one\n\tLine two\n' >"$E2E_WORK/body.txt"
tmux_keys fred C-y
tmux_keys fred -l "body.txt"
tmux_keys fred Enter
check "send: editor" tmux_wait fred "New message for ANN JOE"
check "send: the file's lines in the editor, the tab expanded" row_is 2 "        Line two"
tmux_keys fred Escape
check "send: back on the mailbox screen" tmux_wait fred " From FRED to ANN JOE, $STAMP   Flags : PR"
sent=$(message "FRED ANN JOE" "$STAMP" PRU "Plans" "Line one" "        Line two")
check "send: ANN gets it after the answer" \
    same_bytes "$M/ANN" < <(message "FRED ANN" "$STAMP" LU "Reply: Lunch" "Yes, at one."; printf '%s\n' "$sent")
check "send: JOE gets it" same_bytes "$M/JOE" < <(printf '%s\n' "$sent")
check "send: JOE's mailbox signals new mail" attr_is "$M/JOE" 35

# Copy ANN's message (answered, so free now) on to BOB: it keeps its author,
# date and subject, and names FRED as the copier.
tmux_keys fred n
check "copy: ANN's message again" tmux_wait fred " From ANN to FRED, 10:00 - Tuesday, 22 Dec 26"
check "copy: answered, it may be copied, deleted and edited" \
    row_is 1 '$Dist Answer Back Copy Delete Edit File Help List Next Print Quit Send'
tmux_keys fred c
check "copy: addressee prompt" tmux_wait fred "Enter the addressee : ANN JOE"
tmux_keys fred C-y
tmux_keys fred -l "bob"
tmux_keys fred Enter
check "copy: flags screen" tmux_wait fred "Press ENTER when satisfied with your choices."
check "copy: heading" row_is 2 " Message to BOB"
check "copy: transfer offered for one addressee" tmux_wait fred 'Transfer a file . . . .   NO    Press "T" to change'
check "copy: no reading from a file" tmux_lacks fred 'Read message from file'
tmux_keys fred Enter
check "copy: back on the mailbox screen" tmux_wait fred " From ANN (via FRED) to BOB, 10:00 - Tuesday, 22 Dec 26"
check "copy: delivered" \
    same_bytes "$M/BOB" < <(copied_message "ANN BOB" "10:00 - Tuesday, 22 Dec 26" FRED U "Lunch" "Are we meeting at one?")

# Edit the copied message (FRED copied it on, so Edit is offered): the
# addressees go and it takes the time of the edit.
tmux_keys fred e
check "edit: editor titled with author and addressees" tmux_wait fred " Editing message from ANN to BOB "
tmux_keys fred -l "Edited: "
tmux_keys fred Escape
check "edit: back on the mailbox screen" tmux_wait fred " From ANN (via FRED), $STAMP"
check "edit: the new text shown" tmux_wait fred "Edited: Are we meeting at one?"
check "edit: BOB's copy is not touched" \
    same_bytes "$M/BOB" < <(copied_message "ANN BOB" "10:00 - Tuesday, 22 Dec 26" FRED U "Lunch" "Are we meeting at one?")

tmux_keys fred q
check "quit: code 0" tmux_exit fred 0
answer=$(message "FRED ANN" "$STAMP" L "Reply: Lunch" "Yes, at one.")
sent=$(message "FRED ANN JOE" "$STAMP" PR "Plans" "Line one" "        Line two")
copied=$(copied_message "ANN" "$STAMP" FRED "" "Lunch" "Edited: Are we meeting at one?")
check "quit: FRED keeps the answer, the message sent and the copied and edited one, that one last" \
    same_bytes "$M/FRED" < <(printf '%s\n%s\n%s\n' "$answer" "$sent" "$copied")
check "quit: FRED's mailbox read-only and hidden" attr_is "$M/FRED" 3
check "quit: no lock left" no_locks

finish
