#!/usr/bin/env bash
# Reading mail with the real program: two users on one mail directory (one
# reads on a terminal while the other's mail arrives), the new-mail signal
# for `dirmail ?`, and moving and deleting with the saved file checked.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
TODAY=$(stamp)
printf 'Line one\r\nLine two\r\n' >"$E2E_WORK/note.txt"

# --- ANN sends while FRED reads -------------------------------------------
message "ANN FRED" "$TODAY" U "Hello" "First line" >"$BOX"
set_attr "$BOX" $((0x23))
tmux_start fred fred
check "reader: first message shown" tmux_wait fred "First line"

run_headless ann "" note.txt FRED
check "sender: code 0" [ "$RC" -eq 0 ]
check "sender: the message is appended" [ "$(subject_count "$BOX" "")" -eq 1 ]
check "sender: the archive signal is set" [ $(($(attr_of "$BOX") & 0x20)) -ne 0 ]
check "sender: a copy stays in the sender's mailbox" grep -q "Line one" "$E2E_MAIL/ANN"
check "reader: the arrival is not on the screen yet" \
    eval "! tmux_screen fred | grep -q 'Line one'"

tmux_keys fred q
check "Quit: notice of the new mail" tmux_wait fred "You have more new messages waiting."
check "Quit: waits for a key" tmux_wait fred "Strike a key when ready . . ."
tmux_keys fred x
check "after the key: the new message" tmux_wait fred "Line two"
check "after the key: the mailbox screen again" tmux_wait fred "Quit"
tmux_keys fred q
check "Quit again: ends" tmux_exit fred 0
check "both messages kept" subjects_are "$BOX" Hello ""
check "both bodies kept" eval 'summary "$BOX" | grep -q "|Line one/Line two$"'
check "both read" [ "$(summary "$BOX" | cut -d'|' -f4 | paste -sd,)" = "," ]
check "all read: read-only and hidden only" attrs_are "$BOX" 3
check "no lock left" [ ! -e "$BOX.LOK" ]
check "no rewrite file left" [ ! -e "$BOX.NEW" ]

# --- an arrival picked up by a save during the run -------------------------
# A change makes the next pass rewrite the mailbox, and the rewrite reads the
# arrival first: it is kept, and Quit has nothing new to announce.
{
    message "ANN FRED" "$TODAY" "" "Keep" "Kept body"
    message "BOB FRED" "$TODAY" "" "Drop" "Dropped body"
} >"$BOX"
set_attr "$BOX" 3
tmux_start save fred
check "save: the last message is current" tmux_wait save "Dropped body"
message "JIM FRED" "$TODAY" U "Arrived" "Arrived body" >>"$BOX"
set_attr "$BOX" $((0x23))
tmux_keys save d
# The rewrite of that save loads the arrival after the current message and
# makes it current, as every load does.
check "save: after Delete the arrival is shown" tmux_wait save "Arrived body"
check "save: the arrival is in the file" wait_until eval '[ "$(subject_count "$BOX" Arrived)" -eq 1 ]'
check "save: the deleted message is gone" [ "$(subject_count "$BOX" Drop)" -eq 0 ]
check "save: the archive signal is consumed" attrs_are "$BOX" 3
tmux_keys save n
check "save: Next goes on to the kept message" tmux_wait save "Kept body"
tmux_keys save q
check "save: Quit ends at once" tmux_exit save 0
check "save: nothing announced" eval "! tmux_screen save | grep -q 'more new messages'"
check "save: the arrival is kept, read" eval 'summary "$BOX" | grep -q "^JIM|FRED|||Arrived|"'
check "save: the current message written last" subjects_are "$BOX" Arrived Keep
check "save: read-only and hidden" attrs_are "$BOX" 3

# --- dirmail ? and the archive signal ---------------------------------------
{
    message "ANN FRED" "$TODAY" U "One" "Body one"
    message "BOB FRED" "$TODAY" U "Two" "Body two"
} >"$BOX"
set_attr "$BOX" 3
BEFORE=$(cat "$BOX")
run_headless fred "" "?"
check "? without the signal: code 0" [ "$RC" -eq 0 ]
check "? without the signal: mailbox untouched" [ "$(cat "$BOX")" = "$BEFORE" ]
check "? without the signal: attributes kept" attrs_are "$BOX" 3

# On a terminal the screen from before the start is back at once.
tmux -L "$E2E_TMUX" new-session -d -s quiet -x 80 -y 25 \
    "cd '$E2E_WORK' && echo 'Before the start'; MAIL='$E2E_MAIL' ID=fred TERM=xterm-256color '$MAIL_BIN' '?'; echo \"[exit \$?]\"; sleep 30"
check "? without the signal on a terminal: ends quietly" tmux_exit quiet 0
check "? without the signal on a terminal: the screen from before" tmux_wait quiet "Before the start"
check "? without the signal on a terminal: no mailbox screen" \
    eval "! tmux_screen quiet | grep -qE 'Body one|Quit'"

set_attr "$BOX" $((0x27))
tmux_start ask fred "?"
check "? with the signal: the first unread message" tmux_wait ask "Body one"
check "? with the signal: one more unread" eval "tmux_screen ask | head -1 | grep -q '^ 1 more '"
check "? with the signal: no Back while unread remain" \
    eval "! tmux_screen ask | head -1 | grep -q Back"
check "? with the signal: system and archive cleared at start" attrs_are "$BOX" 3
tmux_keys ask q
check "? with the signal: Quit ends" tmux_exit ask 0
check "? the shown one is read" eval 'summary "$BOX" | grep -q "^ANN|FRED|||One|"'
check "? the other stays unread" eval 'summary "$BOX" | grep -q "^BOB|FRED||U|Two|"'
check "? unread left: the archive signal stays" attrs_are "$BOX" $((0x23))

run_headless fred "Q" "?"
check "? again while unread remain: code 0" [ "$RC" -eq 0 ]
check "? again while unread remain: the unread one shown" out_has "Body two"
check "? all read: read-only and hidden only" attrs_are "$BOX" 3
run_headless fred "Q" "?"
check "? after reading all: ends quietly" out_lacks "Body"
check "? after reading all: nothing marked" attrs_are "$BOX" 3

# --- a real send sets the signal for dirmail ? -------------------------------
run_headless ann "" note.txt FRED
check "send: code 0" [ "$RC" -eq 0 ]
tmux_start signal fred "?"
check "? after a send: the new message" tmux_wait signal "Line two"
tmux_keys signal q
check "? after a send: Quit ends" tmux_exit signal 0
check "? after a send: all read" rest_attrs_right "$BOX"
check "? after a send: read-only and hidden only" attrs_are "$BOX" 3

# --- messages older than 60 days count as unread at every load -------------
CLOCK="2026-12-22 10:30:00"
{
    message "ANN FRED" "$(stamp "2026-10-22 09:00")" "" "Old" "Body old"
    message "BOB FRED" "$(stamp "2026-10-22 09:30")" "" "Older" "Body older"
    message "JIM FRED" "$(stamp "2026-10-23 09:00")" "" "Sixty" "Body sixty"
} >"$BOX"
set_attr "$BOX" 3
for run in first second; do
    run_headless_at "$CLOCK" fred "Q"
    check "old messages, $run run: an old one shown" out_has "Body old"
    check "old messages, $run run: one more old one unread" out_has " 1 more "
    check "old messages, $run run: saved" [ "$(summary "$BOX" | wc -l)" -eq 3 ]
done
check "old messages: the other old one keeps U" [ "$(summary "$BOX" | grep -c "||U|Old")" -eq 1 ]
check "old messages: 60 days is not old" eval 'summary "$BOX" | grep -q "^JIM|FRED|||Sixty|"'
check "old messages: unread remain: archive" attrs_are "$BOX" $((0x23))

# --- bytes of a message never act on the terminal ---------------------------
# Escape sequences, a bell and a backspace from another user's message are
# drawn as their glyphs; Ctrl-C is a key, not a signal.
message "ANN FRED" "$TODAY" "" $'Sub\e[31mject' $'Before \e]2;pwned\a \e[2J\e[H after' $'Bell\a back\bspace' >"$BOX"
set_attr "$BOX" 3
BEFORE=$(od -An -c "$BOX")
tmux_start bytes fred
# (Unicode glyphs, or "?" where the locale is not UTF-8.)
check "bytes: drawn as glyphs" wait_until screen_has bytes \
    "Before ←]2;pwned• ←[2J←[H after" "Before ?]2;pwned? ?[2J?[H after"
check "bytes: bell and backspace as glyphs" screen_has bytes "Bell• back◘space" "Bell? back?space"
check "bytes: the header stays" tmux_wait bytes " From ANN to FRED, "
check "bytes: the title is not set" eval "! tmux -L '$E2E_TMUX' display -p -t bytes '#{pane_title}' | grep -q pwned"
PID=$(mail_pid bytes)
tmux_keys bytes C-c
sleep 0.3
check "bytes: Ctrl-C ignored" eval "kill -0 $PID && tmux_screen bytes | head -1 | grep -q Quit"
tmux_keys bytes q
check "bytes: Quit" tmux_exit bytes 0
check "bytes: written back byte for byte" [ "$(od -An -c "$BOX")" = "$BEFORE" ]

# --- Back, Next and Delete, arrows and keys ---------------------------------
{
    for n in 1 2 3 4; do message "ANN FRED" "$TODAY" "" "M$n" "Body $n"; done
    message "BOB FRED" "$TODAY" A "Must" "Answer me"
} >"$BOX"
set_attr "$BOX" 3
tmux_start move fred
check "move: the last message is current" tmux_wait move "Answer me"
check "move: no Delete for a message to answer" \
    eval "! tmux_screen move | head -1 | grep -q Delete"
tmux_keys move d
tmux_keys move n
check "move: D ignored, Next goes round" tmux_wait move "Body 1"
check "move: Back and Next offered" eval "tmux_screen move | head -1 | grep -q 'Back.*Next'"
tmux_keys move n
check "move: Next" tmux_wait move "Body 2"
tmux_keys move b
check "move: Back" tmux_wait move "Body 1"
tmux_keys move Down
check "move: cursor down" tmux_wait move "Body 2"
tmux_keys move Right
check "move: cursor right" tmux_wait move "Body 3"
tmux_keys move Up
check "move: cursor up" tmux_wait move "Body 2"
tmux_keys move Left
check "move: cursor left" tmux_wait move "Body 1"
check "move: moving saves nothing" subjects_are "$BOX" M1 M2 M3 M4 Must

tmux_keys move d
check "move: after Delete the next message" tmux_wait move "Body 2"
# The rewrite starts after the current message and ends with it.
check "move: Delete saved at the next pass" wait_until subjects_are "$BOX" M3 M4 Must M2
check "move: saved read-only and hidden" attrs_are "$BOX" 3
tmux_keys move DC
check "move: the Delete key" tmux_wait move "Body 3"
check "move: the Delete key saved" wait_until subjects_are "$BOX" M4 Must M3
tmux_keys move n
check "move: Next after deleting" tmux_wait move "Body 4"
tmux_keys move Escape
check "move: Escape quits" tmux_exit move 0
check "move: the end of the run saves the current message last" subjects_are "$BOX" Must M3 M4
check "move: the obligation kept" eval 'summary "$BOX" | grep -q "^BOB|FRED||A|Must|"'
check "move: read-only and hidden" attrs_are "$BOX" 3
check "move: no lock left" [ ! -e "$BOX.LOK" ]

finish
