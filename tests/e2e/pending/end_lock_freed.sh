#!/usr/bin/env bash
# Waits for a fix in platform/ (see the notes on faults): text written just
# before a lock wait must be on the terminal during the wait. Move these
# checks into tests/e2e/locks.sh once they pass.
. "$E2E_LIB/common.sh"
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"

# The banner is on the screen while the start-up lock is awaited.
message "ANN FRED" "$(stamp)" U "M1" "Body 1" >"$BOX"
write_lock "$BOX" "$(date +%H:%M:%S)" ann
hold_lock "$BOX" 30
tmux_start start fred
check "start: the banner during the lock wait" tmux_wait start "Mail v4.2"
check "start: still trying then" eval "! tmux_screen start | grep -q 'Error 8'"
check "start: gives up" tmux_wait_long start "Error 8: FRED's mailbox is locked."
kill "$HOLDER"; wait "$HOLDER" 2>/dev/null
rm -f "$BOX.LOK"

# B tries again at the end of its run while A holds the lock; A leaves
# during that second attempt, and B saves.
end_lock_race freed
check "end lock freed: B still trying" eval "! tmux_screen bfreed | grep -q 'Unable to write'"
check "end lock freed: A ends" quit_session afreed
check "end lock freed: B ends" quit_session bfreed
check "end lock freed: B's deletion saved" subjects_are_set "$BOX" M1 M3
check "end lock freed: no lock left" [ ! -e "$BOX.LOK" ]
check "end lock freed: attributes at rest" rest_attrs_right "$BOX"

finish
