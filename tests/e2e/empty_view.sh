#!/usr/bin/env bash
# The empty mailbox on a terminal: at start it stands beside the banner;
# after a command that drew its own screen (the listing of L *, Kill) it
# stands alone under the menu, with nothing of that screen left around it.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
for b in ANN BOB FRED SUPERVIS; do : >"$M/$b"; set_attr "$M/$b" 3; done

# The pane's rows that are not blank, one per line, trailing blanks gone.
shown() { tmux_screen "$1" | sed 's/ *$//' | grep -v '^$'; }
# shows_only NAME LINE...: the pane holds exactly these rows, in this order.
shows_only() {
    local name=$1; shift
    [ "$(shown "$name")" = "$(printf '%s\n' "$@")" ] && return 0
    echo "--- screen of $name:"; tmux_screen "$name"
    return 1
}

tmux_start fred FRED
check "fred: the empty mailbox" tmux_wait fred " is empty."
check "fred: at start, beside the banner" \
    shows_only fred '$Dist Help List Quit Send' 'Mail v4.2' ' Your mailbox' ' is empty.'

tmux_keys fred l
check "fred: the list prompt" tmux_wait fred "Enter the addressee : *"
tmux_keys fred Enter
check "fred: the listing" tmux_wait fred "Strike a key when ready"
check "fred: the listing names ANN" tmux_wait fred "ANN"
tmux_keys fred Enter
check "fred: back at the empty mailbox" tmux_wait fred " is empty."
check "fred: after L *, nothing of the listing" \
    shows_only fred '$Dist Help List Quit Send' ' Your mailbox' ' is empty.'
tmux_keys fred q
check "fred: ends" tmux_exit fred 0

tmux_start super SUPERVIS
check "supervisor: the empty mailbox" tmux_wait super " is empty."
tmux_keys super k
check "supervisor: the Kill prompt" tmux_wait super "Enter the addressee :"
tmux_keys super -l bob
tmux_keys super Enter
check "supervisor: deleted" tmux_wait super "Mailbox deleted"
tmux_keys super Enter
check "supervisor: back at the empty mailbox" tmux_wait super " is empty."
check "supervisor: after Kill, nothing of its screen" \
    shows_only super '$Dist Help Kill List Quit Send' ' Your mailbox' ' is empty.'
check "supervisor: BOB's mailbox gone" [ ! -e "$M/BOB" ]
tmux_keys super q
check "supervisor: ends" tmux_exit super 0

finish
