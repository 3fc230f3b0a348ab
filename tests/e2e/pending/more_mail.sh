#!/usr/bin/env bash
# Waits for a fix in frame/ (see the notes on faults): after "You have more
# new messages waiting." and a key, the mailbox screen must start again with
# the new message. Move to tests/e2e/ once it passes.
. "$E2E_LIB/common.sh"
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
message "ANN FRED" "$(stamp)" U "Hello" "First line" >"$BOX"
set_attr "$BOX" $((0x23))
printf 'Line one\r\nLine two\r\n' >"$E2E_WORK/note.txt"

tmux_start fred fred
check "first message shown" tmux_wait fred "First line"
run_headless ann "" note.txt FRED
check "send: code 0" [ "$RC" -eq 0 ]
tmux_keys fred q
check "notice" tmux_wait fred "You have more new messages waiting."
tmux_keys fred x
check "after a key: the new message" tmux_wait fred "Line two"
check "after a key: the mailbox screen" tmux_wait fred "Quit"
tmux_keys fred q
check "Quit ends" tmux_exit fred 0
check "both kept" subjects_are "$BOX" Hello ""
check "all read: read-only and hidden only" attrs_are "$BOX" 3

finish
