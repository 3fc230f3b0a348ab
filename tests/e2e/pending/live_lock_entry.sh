#!/usr/bin/env bash
# Waits for a fix in netware/ (see the notes on faults): a lock refused
# because its holder is alive must still show the holder's entry before
# "FRED's mailbox is locked.", as for a lock file nobody holds open.
# Move to tests/e2e/ once it passes.
. "$E2E_LIB/common.sh"
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
message "ANN FRED" "$(stamp)" U "Hello" "First line" >"$BOX"
write_lock "$BOX" "$(date +%H:%M:%S)" ANN
hold_lock "$BOX" 30
run_headless fred "Q"
check "code 8" [ "$RC" -eq 8 ]
check "the holder's entry before the error" out_has "Locked by ANN Error 8: FRED's mailbox is locked."
kill "$HOLDER"; wait "$HOLDER" 2>/dev/null; rm -f "$BOX.LOK"

# A real run of ANN holding FRED's lock is a live holder too: ANN at the
# notice of newly arrived mail holds her own lock; FRED's send to ANN is
# refused there, and the refusal names her.
message "FRED ANN" "$(stamp)" U "Hi" "Body" >"$E2E_MAIL/ANN"
tmux_start ann ann
check "ann reads" tmux_wait ann "Body"
printf 'x\r\n' >"$E2E_WORK/note.txt"
run_headless bob "" note.txt ANN
tmux_keys ann q
check "ann waits at the notice" tmux_wait ann "You have more new messages waiting."
run_headless fred "" note.txt ANN
check "send refused" out_has "- mailbox locked."
check "the holder named" out_has "Locked by ann"
quit_session ann

finish
