#!/usr/bin/env bash
# A user's journey through the mailbox screen and its dialogs on a real
# terminal: the keys as terminals and multiplexers send them, and what each
# screen shows.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

row() { tmux_screen "$1" | sed -n "$2p"; }
row_is() {
    [ "$(row "$1" "$2")" = "$3" ] || { echo "--- row $2 of $1: [$(row "$1" "$2")], not [$3]"; return 1; }
}
for user in ANN BOB; do run_headless "$user" '' '?'; done

# HOME and END in the forms tmux sends (ESC [ 1 ~, ESC [ 4 ~) move the
# cursor in the editor; a key the program does not know (F12, a shifted
# arrow) is dropped; none of them counts as ESCAPE.
tmux_start keys BOB
tmux_wait keys "Send" || fail "BOB's empty mailbox screen"
tmux_keys keys s; tmux_wait keys "Enter the addressee :"
tmux_keys keys ann Enter; tmux_wait keys "Subject :"
tmux_keys keys Keys Enter; tmux_wait keys "Press ENTER when satisfied"
tmux_keys keys Enter; tmux_wait keys "Press ESCAPE when finished"
for key in a b c Home x End y F12 S-Up z; do tmux_keys keys "$key"; sleep 0.1; done
check "HOME, END and unknown keys edit the line and keep the editor" tmux_wait keys "xabcyz"
check "the editor's bar is still under the line" row_is keys 2 \
    " New message for ANN ─────────────────────────────── Press ESCAPE when finished"
tmux_keys keys Escape
check "ESCAPE alone still ends the editor" tmux_wait keys " From BOB to ANN"
tmux_keys keys Home
sleep 0.5
check "HOME on the mailbox screen does not quit" tmux_wait keys " From BOB to ANN"
tmux_keys keys Escape
check "ESCAPE on the mailbox screen quits" tmux_exit keys 0

# A terminal that cannot place the cursor is refused like one of unknown
# type, not drawn as one run-on line.
tmux -L "$E2E_TMUX" new-session -d -s dumb -x 80 -y 25 \
    "cd '$E2E_WORK' && MAIL='$E2E_MAIL' ID=ANN TERM=dumb '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
check "TERM=dumb: refused with code 255" tmux_exit dumb 255
check "TERM=dumb: the terminal type named" tmux_wait dumb 'dirmail cannot use the terminal type "dumb" (TERM).'
check "TERM=dumb: no menu drawn" [ -z "$(tmux_screen dumb | grep -F 'Quit')" ]

finish
