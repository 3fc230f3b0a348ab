#!/usr/bin/env bash
# Distribution lists and Kill with the real program on a terminal: a list
# created, used as an address, edited and deleted through $Dist (its file
# named by the upper-cased name cut to 8 characters), a list another run is
# editing, and the supervisor's Kill, refused to everyone else.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
W=$E2E_WORK

no_locks() { ! compgen -G "$M/*.LOK" >/dev/null || { echo "--- lock files left:"; ls "$M"; return 1; }; }
row_is() { local got; got=$(tmux_screen "$1" | sed -n "$2p"); [ "$got" = "$3" ] || { echo "--- row $2: [$got]"; return 1; }; }
for b in ANN BOB JOE FRED OLDUSER; do : >"$M/$b"; set_attr "$M/$b" 3; done

# ---------------------------------------------------------------------------
# $Dist: create the list "stafflis", which is the file $STAFFLI.
tmux_start fred FRED
check "fred: empty mailbox" tmux_wait fred " Your mailbox"

dist() {   # dist NAME: opens the list NAME in the editor
    tmux_keys fred '$'
    tmux_wait fred "Please enter the name of the distribution list :" || return 1
    tmux_keys fred C-y
    [ -z "$1" ] || tmux_keys fred -l "$1"
    tmux_keys fred Enter
}
dist "stafflis"
check "create: editor titled with the list name" tmux_wait fred " Distribution list \$STAFFLIS "
tmux_keys fred -l "ann joe"
tmux_keys fred Enter
tmux_keys fred -l "/ the team"
tmux_keys fred Escape
check "create: back on the mailbox screen" tmux_wait fred " Your mailbox"
check "create: the file is the name upper-cased, cut to 8" \
    same_bytes "$M/\$STAFFLI" < <(printf 'ann joe\r\n/ the team\r\n')
check "create: no other list file" [ "$(cd "$M" && ls -A | grep -c '^\$')" -eq 1 ]
check "create: the list is an ordinary file" grep -qx -e none -e 0 <<<"$(attr_of "$M/\$STAFFLI")"
check "create: no lock left" no_locks

# The list, by the name typed, reaches its members.
printf 'To the team\n' >"$W/team.txt"
run_headless fred "" team.txt '$stafflis'
check "use: code 0" [ "$RC" -eq 0 ]
check "use: ANN served" [ "$(message_count "$M/ANN")" = 1 ]
check "use: JOE served" [ "$(message_count "$M/JOE")" = 1 ]
check "use: BOB not" [ "$(message_count "$M/BOB")" = 0 ]

# Edit: the lines come back; the first is replaced.
dist '$staffli'
check "edit: editor shows the list" tmux_wait fred "/ the team"
check "edit: first line" row_is fred 1 "ann joe"
tmux_keys fred C-y
check "edit: the line deleted" wait_until row_is fred 1 "/ the team"
tmux_keys fred -l "BOB"
tmux_keys fred Enter
check "edit: BOB typed" wait_until row_is fred 1 "BOB"
tmux_keys fred Escape
check "edit: back on the mailbox screen" tmux_wait fred " Your mailbox"
check "edit: saved" same_bytes "$M/\$STAFFLI" < <(printf 'BOB\r\n/ the team\r\n')

# Another run holds the list's lock: the list is not opened.
hold_live_lock "$M/\$STAFFLI"
dist "staffli"
check "locked: told" tmux_wait_long fred "\$STAFFLI is locked.  Please try again later."
check "locked: waits for a key" tmux_wait fred "Strike a key when ready . . ."
tmux_keys fred Enter
check "locked: back on the mailbox screen" tmux_wait fred " Your mailbox"
release_live_lock "$M/\$STAFFLI"
check "locked: the list unchanged" same_bytes "$M/\$STAFFLI" < <(printf 'BOB\r\n/ the team\r\n')

# Delete: every line removed, the file goes.
dist "STAFFLI"
check "delete: editor shows the list" tmux_wait fred "/ the team"
tmux_keys fred C-y
check "delete: one line left" wait_until row_is fred 1 "/ the team"
tmux_keys fred C-y
check "delete: no line left" wait_until row_is fred 1 ""
tmux_keys fred Escape
check "delete: back on the mailbox screen" tmux_wait fred " Your mailbox"
check "delete: the file is gone" [ ! -e "$M/\$STAFFLI" ]

# A cleared name is the list "$Dist"; left empty it leaves no file.
dist ""
check "default: the list \$Dist" tmux_wait fred " Distribution list \$Dist "
tmux_keys fred Escape
check "default: back on the mailbox screen" tmux_wait fred " Your mailbox"
check "default: no file for an empty list" [ -z "$(cd "$M" && ls -A | grep '^\$')" ]

# A list of 30 lines made by another program keeps all its lines, whether
# the editor refuses it or keeps what it does not show.
for i in $(seq 1 30); do printf 'USER%02d\r\n' "$i"; done >"$M/\$BIG"
cp "$M/\$BIG" "$W/big.before"
dist "big"
check "long list: refused or opened" wait_until eval \
    'tmux_screen fred | grep -qF -e "Strike a key when ready" -e " Distribution list \$BIG "'
tmux_keys fred Escape
check "long list: back on the mailbox screen" tmux_wait fred " Your mailbox"
check "long list: no line lost" cmp -s "$M/\$BIG" "$W/big.before"
rm -f "$M/\$BIG"
check "lists: no lock left" no_locks

# ---------------------------------------------------------------------------
# Kill is not offered to FRED, and K does nothing: the H after it opens help.
check "not supervisor: no Kill in the menu" row_is fred 1 '$Dist Help List Quit Send'
tmux_keys fred k
tmux_keys fred h
check "not supervisor: K ignored, H opens help" tmux_wait fred "Quit help"
check "not supervisor: no Kill text" tmux_lacks fred "you can kill"
tmux_keys fred q
check "not supervisor: back" tmux_wait fred " Your mailbox"
tmux_keys fred q
check "fred: quits with code 0" tmux_exit fred 0
check "not supervisor: OLDUSER still there" [ -e "$M/OLDUSER" ]

# The supervisor.
tmux_start boss SUPERVIS
check "supervisor: Kill in the menu" tmux_wait boss '$Dist Help Kill List Quit Send'
kill_name() {   # kill_name WORDS: runs Kill and types WORDS at the prompt
    tmux_keys boss k
    tmux_wait boss "Enter the addressee :" || return 1
    tmux_keys boss C-y
    tmux_keys boss -l "$1"
    tmux_keys boss Enter
}
kill_name "olduser"
check "kill: warning" tmux_wait boss "As SUPERVIS, you can kill any user's mailbox.  The mailbox"
check "kill: warning 2" tmux_wait boss "will not be reinstated until the relevant user uses mail again."
check "kill: warning 3" tmux_wait boss "Use this facility with care, as its effect cannot be undone."
check "kill: done" tmux_wait boss "Mailbox deleted"
check "kill: the mailbox is gone" [ ! -e "$M/OLDUSER" ]
check "kill: its lock released" no_locks
tmux_keys boss Enter
check "kill: back on the mailbox screen" tmux_wait boss " Your mailbox"

kill_name "b* j*"
check "two at once: refused" tmux_wait boss "The program will not permit you to kill more than one"
check "two at once: refused 2" tmux_wait boss "mailbox at once.  Please specify a single mailbox name."
check "two at once: nothing deleted" test -e "$M/BOB" -a -e "$M/JOE"
tmux_keys boss Enter
check "two at once: back" tmux_wait boss " Your mailbox"

hold_live_lock "$M/ANN"
kill_name "ann"
check "locked: refused" tmux_wait_long boss "Mailbox is locked.  Please try later."
tmux_keys boss Enter
check "locked: back" tmux_wait boss " Your mailbox"
release_live_lock "$M/ANN"
check "locked: ANN's mailbox kept" [ "$(message_count "$M/ANN")" = 1 ]

# ANN is reading while her mailbox is killed: her final save writes it again.
message "JOE ANN" "09:00 - Monday, 21 Dec 26" U "Hi" "Keep me" >"$M/ANN"
tmux_start ann ANN
check "reader: ANN reads" tmux_wait ann "Keep me"
kill_name "ann"
check "reader: killed" tmux_wait boss "Mailbox deleted"
check "reader: the file is gone" test ! -e "$M/ANN"
tmux_keys boss Enter
check "reader: back" tmux_wait boss " Your mailbox"
tmux_keys ann q
check "reader: ANN quits with code 0" tmux_exit ann 0
check "reader: her save writes her mailbox again" \
    same_bytes "$M/ANN" < <(message "JOE ANN" "09:00 - Monday, 21 Dec 26" "" "Hi" "Keep me")

kill_name "supervis"
check "own name: nothing to kill, back at once" tmux_wait boss " Your mailbox"
tmux_keys boss q
check "supervisor: quits with code 0" tmux_exit boss 0
check "own name: the supervisor's mailbox stays" [ -e "$M/SUPERVIS" ]
check "kill: no lock left" no_locks

finish
