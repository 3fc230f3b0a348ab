#!/usr/bin/env bash
# Waits for a fix: the accept dialog with a target path so long that its
# status line is wider than the screen. The field must stay on its row and
# no old field or status line may stay on the screen.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
# (Wider than the 33 columns the status line leaves, within the 65 of the
# field, which would otherwise start with the bare name.)
D="$E2E_WORK/long-directory-name/sub"
mkdir -p "$D"
row() { tmux_screen "$1" | sed -n "$2p"; }

printf 'data\n' >"$M/12345678.TMF"; set_attr "$M/12345678.TMF" 6
message "FRED ANN" "10:00 - Tuesday, 22 Dec 26" TU "Files" "12345678.TMF report.txt" "Here" >"$M/ANN"
: >"$M/FRED"; set_attr "$M/FRED" 3
printf 'old\n' >"$D/report.txt"

tmux_start ann ANN "/D$D"
check "dialog" tmux_wait ann "$D/report.txt - press ENTER to accept."
field_row=$(tmux_screen ann | grep -n '^File name :' | cut -d: -f1)
tmux_keys ann Enter
check "warning" tmux_wait ann "already exists."
check "one field only" [ "$(tmux_screen ann | grep -c '^File name :')" -eq 1 ]
check "the field stays on its row" [ "$(row ann "$field_row")" = "File name : $D/report.txt" ]
tmux_keys ann C-y
tmux_keys ann -l "/nonexistent/dir/x"
tmux_keys ann Enter
check "new status" tmux_wait ann "/nonexistent/dir/x - incorrect path."
check "one field only, still" [ "$(tmux_screen ann | grep -c '^File name :')" -eq 1 ]
check "no old status line left" tmux_lacks ann "already exists."
tmux_keys ann C-y
tmux_keys ann -l "new.txt"
tmux_keys ann Enter
check "accepted" tmux_wait ann "Here"
check "copied" same_bytes "$D/new.txt" < <(printf 'data\n')
tmux_keys ann q
check "ends with code 0" tmux_exit ann 0

finish
