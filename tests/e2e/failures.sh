#!/usr/bin/env bash
# Failures around the user's own mailbox that must never cost mail: a
# mailbox that cannot be opened is not replaced by an empty one, a rewrite
# that cannot be finished leaves the old mailbox whole, and a mailbox whose
# new-mail signal this run cannot clear does not bring Quit back for ever.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

BOX="$E2E_MAIL/FRED"
TODAY=$(stamp)
# Runs of another user: as root, permission bits would stop nothing.
AS_NOBODY="setpriv --reuid=65534 --regid=65534 --clear-groups"
chmod 755 "$E2E_WORK"
chmod 777 "$E2E_MAIL"
trap 'chattr -i "$BOX.NEW" 2>/dev/null; e2e_cleanup' EXIT

one_unread() {
    rm -f "$BOX" "$BOX.LOK" "$BOX.NEW"
    message "ANN FRED" "$TODAY" U "Hello" "First line" >"$BOX"
    set_attr "$BOX" $((0x23))
    BEFORE=$(od -An -c "$BOX")
}
untouched() { [ "$(od -An -c "$BOX")" = "$BEFORE" ] || { echo "--- FRED now:"; cat -A "$BOX"; return 1; }; }

# --- a rewrite that cannot be finished -------------------------------------
# The rewrite file's name is taken by a file that cannot be removed.
one_unread
: >"$BOX.NEW"
if chattr +i "$BOX.NEW" 2>/dev/null; then
    run_headless fred "D"
    check "rewrite refused: code 9" [ "$RC" -eq 9 ]
    check "rewrite refused: message" out_has "Error 9: Unable to finish writing to mailbox."
    check "rewrite refused: the old mailbox whole" untouched
    check "rewrite refused: still a mailbox" eval 'summary "$BOX" >/dev/null'
    chattr -i "$BOX.NEW"
else
    echo "skipped: no immutable files here"
fi

# --- a mailbox that cannot be opened -----------------------------------------
one_unread
chmod 600 "$BOX"
OUT=$(cd "$E2E_WORK" && printf 'Q' | MAIL="$E2E_MAIL" ID=fred $AS_NOBODY "$MAIL_BIN" 2>&1); RC=$?
check "unreadable mailbox: code 1" [ "$RC" -eq 1 ]
check "unreadable mailbox: message" out_has "Error 1: Unable to open mailbox file $BOX (pass 1, code 5: Permission denied)"
check "unreadable mailbox: not emptied" untouched

# --- a signal this run cannot clear ------------------------------------------
# ANN's mailbox file for FRED, which FRED may read but not mark: the archive
# attribute stays set after his load, and Quit must not take it for new mail
# again and again. His rewrite then replaces it with a file of his own.
one_unread
chmod 644 "$BOX"
tmux_start_with stuck fred "$AS_NOBODY"
check "unmarkable mailbox: shown" tmux_wait stuck "First line"
check "unmarkable mailbox: the signal stays" attrs_are "$BOX" $((0x23))
tmux_keys stuck q
check "unmarkable mailbox: Quit ends" tmux_exit stuck 0
check "unmarkable mailbox: no notice" eval "! tmux_screen stuck | grep -q 'more new messages'"
check "unmarkable mailbox: saved as read" eval 'summary "$BOX" | grep -q "^ANN|FRED|||Hello|"'
check "unmarkable mailbox: now FRED's, at rest" attrs_are "$BOX" 3

finish
