#!/usr/bin/env bash
# A recorded-delivery round trip on terminals: FRED sends ANN a message with
# R; when ANN first sees it a receipt goes back to FRED, who reads it. A
# message JOE copied on sends its receipt to JOE, not to its author, and
# one's own message with R sends nothing.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
SENT="2026-12-22 10:30:00"; SENT_STAMP="10:30 - Tuesday, 22 Dec 26"
READ="2026-12-22 11:45:00"; READ_STAMP="11:45 - Tuesday, 22 Dec 26"

for b in ANN FRED JOE; do : >"$M/$b"; set_attr "$M/$b" 3; done
copied_message "BOB ANN" "08:00 - Monday, 21 Dec 26" JOE RU "Forwarded" "Via Joe" >"$M/ANN"
set_attr "$M/ANN" $((0x23))

# FRED sends with R.
tmux_start_with fred FRED "$(clock_at "$SENT")"
check "fred: empty mailbox" tmux_wait fred " Your mailbox"
tmux_keys fred s
check "send: addressee prompt" tmux_wait fred "Enter the addressee :"
tmux_keys fred -l "ann"
tmux_keys fred Enter
check "send: subject prompt" tmux_wait fred "Subject :"
tmux_keys fred -l "Agenda"
tmux_keys fred Enter
check "send: flags screen" tmux_wait fred 'Recorded delivery . . .   NO    Press "R" to change'
tmux_keys fred r
check "send: R on" tmux_wait fred 'Recorded delivery . . .  YES    Press "R" to change'
tmux_keys fred Enter
check "send: editor" tmux_wait fred "New message for ANN"
tmux_keys fred -l "Please confirm."
tmux_keys fred Escape
check "send: sent" tmux_wait fred " From FRED to ANN, $SENT_STAMP   Flags : R"
tmux_keys fred q
check "fred: quits with code 0" tmux_exit fred 0
mine=$(message "FRED ANN" "$SENT_STAMP" R "Agenda" "Please confirm.")

# ANN reads both messages, later.
tmux_start_with ann ANN "$(clock_at "$READ")"
check "ann: the copied message first" tmux_wait ann " From BOB (via JOE) to ANN, 08:00 - Monday, 21 Dec 26"
check "ann: its R is gone once seen" tmux_lacks ann "Flags :"
tmux_keys ann n
check "ann: FRED's message" tmux_wait ann "Please confirm."
check "ann: its R is gone once seen" tmux_lacks ann "Flags :"
tmux_keys ann q
check "ann: quits with code 0" tmux_exit ann 0

check "copied: the receipt goes to the copier" \
    same_bytes "$M/JOE" < <(message "ANN" "$READ_STAMP" U "Forwarded" "Your 08:00 - Monday, 21 Dec 26, received at above time and date.")
check "copied: nothing for the author" test ! -e "$M/BOB"
check "fred: the receipt follows his copy" \
    same_bytes "$M/FRED" < <(printf '%s\n' "$mine"
                             message "ANN" "$READ_STAMP" U "Agenda" "Your $SENT_STAMP, received at above time and date.")
check "fred: the receipt signals new mail" [ "$(attr_of "$M/FRED")" = 35 ]
check "ann: no R, no U, no receipt kept" \
    same_bytes "$M/ANN" < <(copied_message "BOB ANN" "08:00 - Monday, 21 Dec 26" JOE "" "Forwarded" "Via Joe"
                            message "FRED ANN" "$SENT_STAMP" "" "Agenda" "Please confirm.")
cp "$M/ANN" "$E2E_WORK/ann.before"

# FRED reads the receipt, then his own message with R: no receipt for that.
tmux_start_with fred2 FRED "$(clock_at "$READ")"
check "receipt: shown with who read it and when, to nobody" tmux_wait fred2 " From ANN, $READ_STAMP"
check "receipt: its line" tmux_wait fred2 "Your $SENT_STAMP, received at above time and date."
check "receipt: the subject of the message" tmux_wait fred2 "Subject: Agenda"
tmux_keys fred2 n
check "own: FRED's own message with R" tmux_wait fred2 " From FRED to ANN, $SENT_STAMP   Flags : R"
tmux_keys fred2 q
check "fred: quits with code 0" tmux_exit fred2 0
check "own: no receipt for one's own message" cmp -s "$M/ANN" "$E2E_WORK/ann.before"

finish
