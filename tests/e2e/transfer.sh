#!/usr/bin/env bash
# A file transfer between two users on terminals: FRED sends two files to
# ANN, ANN accepts them (overwriting one file, renaming the other), the
# receipts go back to FRED, and a transfer line that names something other
# than a transfer copy is never acted on.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

NOW="2026-12-22 10:30:00"
STAMP="10:30 - Tuesday, 22 Dec 26"
M=$E2E_MAIL
W=$E2E_WORK

attr_is() { local got; got=$(attr_of "$1"); [ "$got" = "$2" ] || { echo "--- $1 has attributes $got, not $2"; return 1; }; }
no_locks() { ! compgen -G "$M/*.LOK" >/dev/null || { echo "--- lock files left:"; ls "$M"; return 1; }; }
# The transfer copies this run made (0BADC0DE.TMF is made by hand).
copies() { (cd "$M" && ls -A | grep -E '^[0-9A-F]{8}\.TMF$' | grep -vx 0BADC0DE.TMF); }
screen_line() { tmux_screen "$1" | grep -qxF -- "$2"; }

# (ANN's directory and the file names are short: the accept dialog's status
# line names the whole target and must fit on one row.)
mkdir -p "$W/send" "$W/a"
# Raw bytes, more than one 4096-byte block, with NUL, CR, LF and Ctrl-Z.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 20 + b"\r\n\x1a tail")' >"$W/send/rep.bin"
printf 'Meeting notes\n' >"$W/send/notes.txt"
printf 'ANN keeps this\n' >"$W/a/rep.bin"
cp "$W/a/rep.bin" "$W/a.report.before"
for b in ANN FRED JOE; do : >"$M/$b"; set_attr "$M/$b" 3; done
# A transfer line written by hand that names FRED's mailbox, not a copy.
message "JOE ANN" "09:00 - Monday, 21 Dec 26" TU "Crafted" "FRED stolen.txt" "Take this" >"$M/ANN"
# A real transfer copy that holds nothing: the copy fails.
: >"$M/0BADC0DE.TMF"; set_attr "$M/0BADC0DE.TMF" 6
message "JOE ANN" "09:05 - Monday, 21 Dec 26" TU "Empty" "0BADC0DE.TMF keep.txt" "Nothing in it" >>"$M/ANN"
printf 'ANN keeps this too\n' >"$W/a/keep.txt"

# ---------------------------------------------------------------------------
# FRED sends rep.bin (typed as a full path after a wrong name) and
# notes.txt (typed after the offered directory).
tmux_start_with fred FRED "$(clock_at "$NOW")"
check "fred: empty mailbox" tmux_wait fred " Your mailbox"

send_with_file() {   # send_with_file SUBJECT
    tmux_keys fred s
    tmux_wait fred "Enter the addressee :" || return 1
    tmux_keys fred C-y
    tmux_keys fred -l "ann"
    tmux_keys fred Enter
    tmux_wait fred "Subject :" || return 1
    tmux_keys fred -l "$1"
    tmux_keys fred Enter
    tmux_wait fred 'Transfer a file . . . .   NO    Press "T" to change' || return 1
    tmux_keys fred t
    tmux_wait fred 'Transfer a file . . . .  YES    Press "T" to change' || return 1
}

check "first send: flags screen with T" send_with_file "Report"
check "first send: T switches R on" tmux_wait fred 'Recorded delivery . . .  YES'
tmux_keys fred Enter
check "first send: transfer dialog" tmux_wait fred "Enter the name of the file to be transferred to ANN with your message."
check "first send: heading" tmux_wait fred " Transferring a file to ANN"
check "first send: the current directory offered" tmux_wait fred "File name : $W/"
tmux_keys fred -l "nosuch.txt"
tmux_keys fred Enter
check "first send: a missing file is named" tmux_wait fred "$W/nosuch.txt does not exist."
check "first send: and asked again" tmux_wait fred "Please enter another file name, or clear the input line"
tmux_keys fred C-y
tmux_keys fred -l "$W/send/rep.bin"
tmux_keys fred Enter
check "first send: editor" tmux_wait fred "New message for ANN"
tmux_keys fred -l "See the file."
tmux_keys fred Escape
check "first send: transfer reported" tmux_wait fred "Transfer successful."
check "first send: progress dots, one per block" wait_until screen_line fred ".."
check "first send: waits for a key" tmux_wait fred "Strike a key when ready . . ."
first=$(copies)
check "first send: one transfer copy, named with eight hex digits and .TMF" [ "$(echo "$first" | grep -c .)" -eq 1 ]
check "first send: the copy is hidden and system" attr_is "$M/$first" 6
check "first send: the copy holds the file's bytes" cmp "$M/$first" "$W/send/rep.bin"
tmux_keys fred Enter
check "first send: back on the mailbox screen" tmux_wait fred "   Flags : RT"

check "second send: flags screen with T" send_with_file "Notes"
tmux_keys fred Enter
check "second send: transfer dialog" tmux_wait fred "File name : $W/"
tmux_keys fred -l "send/notes.txt"
tmux_keys fred Enter
check "second send: editor" tmux_wait fred "New message for ANN"
tmux_keys fred -l "Notes attached."
tmux_keys fred Escape
check "second send: transfer reported" tmux_wait fred "Transfer successful."
tmux_keys fred Enter
check "second send: back on the mailbox screen" tmux_wait fred "Notes attached."
second=$(copies | grep -vx "$first")
check "second send: a second copy" test -n "$second" -a -f "$M/$second"
check "second send: the copy holds the file's bytes" cmp "$M/$second" "$W/send/notes.txt"

# A Copy of the message that carried rep.bin, with T left on but the file
# name cleared: JOE gets no transfer line, so nothing of ANN's copy.
tmux_keys fred n
check "copy: the first message" tmux_wait fred "See the file."
tmux_keys fred c
check "copy: addressee prompt" tmux_wait fred "Enter the addressee : ANN"
tmux_keys fred C-y
tmux_keys fred -l "joe"
tmux_keys fred Enter
check "copy: T still on" tmux_wait fred 'Transfer a file . . . .  YES    Press "T" to change'
tmux_keys fred Enter
check "copy: transfer dialog" tmux_wait fred " Transferring a file to JOE"
tmux_keys fred C-y
tmux_keys fred Enter
check "copy: sent" tmux_wait fred " From FRED to JOE, $STAMP   Flags : RT"
check "copy: JOE's message has an empty transfer line" \
    same_bytes "$M/JOE" < <(message "FRED JOE" "$STAMP" RTU "Report" "" "See the file.")
tmux_keys fred q
check "fred: quits with code 0" tmux_exit fred 0
cp "$M/FRED" "$W/fred.before"

crafted=$(message "JOE ANN" "09:00 - Monday, 21 Dec 26" TU "Crafted" "FRED stolen.txt" "Take this")
check "ANN's mailbox: both messages with their transfer lines" \
    same_bytes "$M/ANN" < <(printf '%s\n' "$crafted"
                            message "JOE ANN" "09:05 - Monday, 21 Dec 26" TU "Empty" "0BADC0DE.TMF keep.txt" "Nothing in it"
                            message "FRED ANN" "$STAMP" RTU "Report" "$first rep.bin" "See the file."
                            message "FRED ANN" "$STAMP" RTU "Notes" "$second notes.txt" "Notes attached.")
check "ANN's mailbox signals new mail" attr_is "$M/ANN" 35

# ---------------------------------------------------------------------------
# ANN reads in her own directory. The crafted message offers nothing.
tmux_start_with ann ANN "$(clock_at "$NOW")" "/D$W/a"
check "crafted: shown without a dialog" tmux_wait ann "Take this"
check "crafted: nothing offered" tmux_lacks ann "has sent the file"
check "crafted: FRED's mailbox untouched" cmp -s "$M/FRED" "$W/fred.before"
check "crafted: nothing written" [ ! -e "$W/a/stolen.txt" ]

# The empty copy: overwriting keep.txt fails and leaves it as it was.
tmux_keys ann n
check "failed: who sent what" tmux_wait ann "JOE has sent the file keep.txt to you."
tmux_keys ann Enter
check "failed: warning" tmux_wait ann "$W/a/keep.txt already exists.  Press ENTER to overwrite it."
tmux_keys ann Enter
check "failed: told" tmux_wait ann "Transfer failed."
check "failed: waits for a key" tmux_wait ann "Strike a key when ready . . ."
tmux_keys ann Enter
check "failed: message shown" tmux_wait ann "Nothing in it"
check "failed: the existing file is untouched" same_bytes "$W/a/keep.txt" < <(printf 'ANN keeps this too\n')
check "failed: nothing else left in ANN's directory" \
    same_bytes <(cd "$W/a" && ls -A) < <(printf 'keep.txt\nrep.bin\n')
check "failed: the transfer copy stays" test -e "$M/0BADC0DE.TMF"
rm -f "$M/0BADC0DE.TMF"

# rep.bin exists in ANN's directory: the first ENTER warns, the second
# overwrites.
tmux_keys ann n
check "accept: subject banner" tmux_wait ann "                                    Report"
check "accept: who sent what" tmux_wait ann "FRED has sent the file rep.bin to you."
check "accept: the name may change" tmux_wait ann "You may change the name if you wish, including the path specification."
check "accept: target offered in the current directory" tmux_wait ann "File name : $W/a/rep.bin"
check "accept: status line" tmux_wait ann "$W/a/rep.bin - press ENTER to accept."
tmux_keys ann Enter
check "accept: the exact warning for an existing file" \
    tmux_wait ann "$W/a/rep.bin already exists.  Press ENTER to overwrite it."
check "accept: nothing overwritten yet" cmp -s "$W/a/rep.bin" "$W/a.report.before"
tmux_keys ann Enter
check "accept: message shown after the transfer" tmux_wait ann "See the file."
check "accept: the file overwritten with the bytes sent" cmp "$W/a/rep.bin" "$W/send/rep.bin"
check "accept: the transfer copy is gone" [ ! -e "$M/$first" ]

# notes.txt: an existing name is refused first, then another name is typed.
printf 'ANN notes\n' >"$W/a/notes.txt"
tmux_keys ann n
check "rename: who sent what" tmux_wait ann "FRED has sent the file notes.txt to you."
tmux_keys ann Enter
check "rename: warning" tmux_wait ann "$W/a/notes.txt already exists.  Press ENTER to overwrite it."
tmux_keys ann C-y
tmux_keys ann -l "$W/a/fred-notes.txt"
tmux_keys ann Enter
check "rename: message shown after the transfer" tmux_wait ann "Notes attached."
check "rename: the file under its new name" cmp "$W/a/fred-notes.txt" "$W/send/notes.txt"
check "rename: the existing file untouched" same_bytes "$W/a/notes.txt" < <(printf 'ANN notes\n')
check "rename: the transfer copy is gone" [ ! -e "$M/$second" ]
tmux_keys ann q
check "ann: quits with code 0" tmux_exit ann 0

check "ann: transfers, receipts and unread marks are gone from her mailbox" \
    same_bytes "$M/ANN" < <(message "JOE ANN" "09:00 - Monday, 21 Dec 26" "" "Crafted" "Take this"
                            message "JOE ANN" "09:05 - Monday, 21 Dec 26" "" "Empty" "Nothing in it"
                            message "FRED ANN" "$STAMP" "" "Report" "See the file."
                            message "FRED ANN" "$STAMP" "" "Notes" "Notes attached.")
check "ann: mailbox read-only and hidden" attr_is "$M/ANN" 3
check "fred: the two messages sent (the copied one last) and a receipt for each" \
    same_bytes "$M/FRED" < <(message "FRED ANN" "$STAMP" RT "Notes" "$second notes.txt" "Notes attached."
                             message "FRED JOE" "$STAMP" RT "Report" "" "See the file."
                             message "ANN" "$STAMP" U "Report" "Your $STAMP, received at above time and date."
                             message "ANN" "$STAMP" U "Notes" "Your $STAMP, received at above time and date.")
check "fred: the receipts signal new mail" attr_is "$M/FRED" 35

# JOE reads the copied message: nothing is offered.
tmux_start jo JOE "/D$W/a"
check "stale: JOE sees the message" tmux_wait jo "See the file."
check "stale: no file offered" tmux_lacks jo "has sent the file"
tmux_keys jo q
check "stale: JOE quits with code 0" tmux_exit jo 0
check "stale: nothing written" same_bytes <(cd "$W/a" && ls -A) < <(printf 'fred-notes.txt\nkeep.txt\nnotes.txt\nrep.bin\n')
check "no transfer copy left" [ -z "$(copies)" ]
check "no lock left" no_locks

finish
