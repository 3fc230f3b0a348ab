#!/usr/bin/env bash
# Waits for a fix in frame/ (see the notes on faults): a hangup while the
# run waits for its mailbox's lock at the start ends the program as
# FatalError(0, "") does - code 0, not "FRED's mailbox is locked.".
# Move to tests/e2e/ once it passes.
. "$E2E_LIB/common.sh"
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
message "ANN FRED" "$(stamp)" U "Hello" "First line" >"$BOX"
write_lock "$BOX" "$(date +%H:%M:%S)" ann
LOCK=$(od -An -c "$BOX.LOK")
hold_lock "$BOX" 30
tmux_start wait fred
wait_until eval '[ -n "$(mail_pid wait)" ]'
PID=$(mail_pid wait)
sleep 0.5
kill -HUP "$PID"
check "the run ends" wait_ended "$PID"
check "code 0" tmux_exit wait 0
check "no lock message" eval "! tmux_screen wait | grep -q 'mailbox is locked'"
check "the foreign lock untouched" [ "$(od -An -c "$BOX.LOK")" = "$LOCK" ]
check "the mailbox untouched" eval 'summary "$BOX" | grep -q "^ANN|FRED||U|Hello|"'
kill "$HOLDER"

finish
