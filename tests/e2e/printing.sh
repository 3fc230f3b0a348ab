#!/usr/bin/env bash
# Print and File with the real program on a terminal: the printout as Linux
# text through a stand-in lpr on PATH, a printer that refuses or is missing
# (lpr's own words shown, the session goes on, P stays, Print still
# offered), a host that cannot print (no destination, no lpr), where File
# clears P, and filing to a new file, then appending to it and to a file
# that already holds text.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
W=$E2E_WORK
LPR_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/lpr" && pwd)
mkdir -p "$W/nolpr"

row_is() { local got; got=$(tmux_screen "$1" | sed -n "$2p"); [ "$got" = "$3" ] || { echo "--- row $2: [$got]"; return 1; }; }
printer() { echo "env PATH='$LPR_DIR':\$PATH LPR_RECORD='$W/printed' $*"; }

message "ANN FRED JOE" "09:15 - Monday, 21 Dec 26" PU "Minutes" "First point" "Second point" >"$M/FRED"
message "JOE FRED" "09:20 - Monday, 21 Dec 26" PU "" "Print me" >>"$M/FRED"
set_attr "$M/FRED" $((0x23))
for b in ANN JOE; do : >"$M/$b"; set_attr "$M/$b" 3; done

rule() { printf -- "$1%.0s" $(seq 1 79); }
# The printout of ANN's message as FRED prints it: Linux text, one LF at
# every line end of the layout.
printout() {
    rule '='; printf '\n\n'
    printf "Network  Mail  from  FRED's  mailbox.\n\n"
    printf 'From      : ANN\n'
    printf 'To        : FRED JOE\n'
    printf 'Flags     : P \n'
    printf '\n09:15 - Monday, 21 Dec 26\n\n'
    rule '-'; printf '\n\n'
    printf 'Subject   : Minutes\n\n'
    printf 'First point\nSecond point\n'
    printf '\n'
    rule '='; printf '\n'
}

# ---------------------------------------------------------------------------
# File twice, then print, with a working printer.
tmux_start_with fred FRED "$(printer)"
check "fred: ANN's message first" tmux_wait fred "First point"
check "fred: P withholds Copy, Delete and Edit" row_is fred 1 ' 1 more $Dist Answer File Help List Next Print Quit Send'

file_as() {   # file_as NAME: runs the File command, typing NAME after the offered directory
    tmux_keys fred f
    tmux_wait fred "File name : $W/" || return 1
    tmux_keys fred -l "$1"
    tmux_keys fred Enter
    tmux_wait fred " From ANN to FRED JOE" || return 1
}
tmux_keys fred f
check "file: explanation" tmux_wait fred "You can file this message in any text file.  If you specify a new file"
check "file: prompt on row 8 with the current directory" row_is fred 8 "File name : $W/"
tmux_keys fred Enter
check "file: the directory alone is no file name" tmux_wait fred "No file name given."
tmux_keys fred C-y
tmux_keys fred Enter
check "file: a cleared line ends the command" tmux_wait fred " From ANN to FRED JOE"
check "file: nothing written" [ -z "$(ls "$W" | grep -v -e '^mail$' -e '^nolpr$' -e '^expected' -e '^printed')" ]
check "file: to a new file" file_as "filed.txt"
check "file: the new file holds the printout" same_bytes "$W/filed.txt" < <(printout)
check "file: again to the same file" file_as "filed.txt"
check "file: the second printout is added" same_bytes "$W/filed.txt" < <(printout; printout)
printf 'Kept text\n' >"$W/notes.txt"
check "file: to a file that holds text" file_as "notes.txt"
check "file: the text stays, the printout follows" same_bytes "$W/notes.txt" < <(printf 'Kept text\n'; printout)

tmux_keys fred p
check "print: back on the message" tmux_wait fred "First point"
check "print: lpr got the printout's bytes" wait_until test -s "$W/printed"
check "print: exactly the printout" same_bytes "$W/printed" < <(printout)
check "print: one job, no arguments" same_bytes "$W/printed.args" < <(printf 'lpr \n')
check "print: P gone, so Copy, Delete and Edit offered; Print not offered right after" \
    row_is fred 1 ' 1 more $Dist Answer Copy Delete Edit File Help List Next Quit Send'
check "print: the flags are gone from the header" tmux_lacks fred 'Flags :'
tmux_keys fred q
check "fred: quits with code 0" tmux_exit fred 0
check "print: P removed in the mailbox too" grep -q $'^Minutes\r$' "$M/FRED"
check "print: ANN's message saved without flags" \
    bash -c "grep -B1 -a \$'^Minutes\\r\$' '$M/FRED' | head -1 | grep -qx \$'V4.2\\r'"

# ---------------------------------------------------------------------------
# A printer that refuses the job on a host that has a destination: lpr's
# own words are told, the session goes on, P stays and Print is offered.
rm -f "$W/printed" "$W/printed.args" "$W/printed.lpstat"
tmux_start_with refused FRED "$(printer LPR_FAIL=1)"
check "refused: JOE's unread message shown" tmux_wait refused "Print me"
tmux_keys refused p
check "refused: told" tmux_wait refused "The message was not printed (lpr ended with status 1):"
check "refused: in lpr's own words" row_is refused 4 "lpr: Error - No default destination."
check "refused: waits for a key" tmux_wait refused "Strike a key when ready . . ."
check "refused: printing counts as possible here" tmux_lacks refused "Printing is not possible"
check "refused: lpr was tried once" same_bytes "$W/printed.args" < <(printf 'lpr \n')
check "refused: the spooler asked in the C locale" same_bytes "$W/printed.lpstat" < <(printf -- '-d|C\n')
tmux_keys refused Enter
check "refused: the session goes on, P kept" tmux_wait refused " From JOE to FRED, 09:20 - Monday, 21 Dec 26   Flags : P"
check "refused: the menu drawn whole, Print in it" eval 'tmux_screen refused | sed -n 1p | grep -q " Print "'
tmux_keys refused q
check "refused: quits with code 0" tmux_exit refused 0
check "refused: P kept in the mailbox" grep -q $'^PV4.2\r$' "$M/FRED"

# A spooler without a destination: printing is not possible on this host,
# so File takes Print's place and clears P.
tmux_start_with nodest FRED "$(printer LPR_FAIL=1 LPSTAT_NONE=1)"
check "nodest: JOE's message shown" tmux_wait nodest "Print me"
tmux_keys nodest p
check "nodest: lpr's words" tmux_wait nodest "lpr: Error - No default destination."
check "nodest: File offered in Print's place" \
    tmux_wait nodest "Printing is not possible on this host (no print destination): filing the message"
tmux_keys nodest Enter
check "nodest: back on the message" tmux_wait nodest " From JOE to FRED, 09:20 - Monday, 21 Dec 26   Flags : P"
tmux_keys nodest f
tmux_wait nodest "File name : $W/" >/dev/null
check "nodest: File says it clears P" row_is nodest 12 "Printing is not possible on this host (no print destination), so filing this"
check "nodest: ... on two rows" row_is nodest 13 'message clears its P flag ("must print").'
tmux_keys nodest -l "instead.txt"
tmux_keys nodest Enter
check "nodest: back on the message, P gone, so Delete offered" tmux_wait nodest "Copy Delete Edit"
check "nodest: the flags are gone from the header" tmux_lacks nodest 'Flags :'
check "nodest: the printout filed, with the flag it had" grep -q "^Flags     : P $" "$W/instead.txt"
tmux_keys nodest q
check "nodest: quits with code 0" tmux_exit nodest 0
check "nodest: P removed in the mailbox too" eval '! grep -q $'"'"'^PV4.2\r$'"'"' "$M/FRED"'
# JOE's message with P again for the next runs.
sed -i 's/^V4\.2\r$/PV4.2\r/' "$M/FRED"

# No lpr at all on PATH.
tmux_start_with missing FRED "env PATH='$W/nolpr'"
check "missing: JOE's message shown" tmux_wait missing "Print me"
tmux_keys missing p
check "missing: told" tmux_wait missing "The message was not printed (lpr: No such file or directory)."
check "missing: File offered in Print's place" \
    tmux_wait missing "Printing is not possible on this host (no lpr): filing the message"
tmux_keys missing Enter
check "missing: the session goes on, P kept" tmux_wait missing " From JOE to FRED, 09:20 - Monday, 21 Dec 26   Flags : P"
tmux_keys missing q
check "missing: quits with code 0" tmux_exit missing 0
check "missing: P kept in the mailbox" grep -q $'^PV4.2\r$' "$M/FRED"

finish
