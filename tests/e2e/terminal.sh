#!/usr/bin/env bash
# The program on a terminal of 80 x 24, the size most terminals start in:
# the 25-row screen with one row left out (the lowest blank one, else the
# end farther from the cursor, marked, with PAGE UP / PAGE DOWN showing the
# other end on the mailbox screen), compared with the same run on 80 x 25;
# an escape sequence split by a slow link, CTRL-L and CTRL-Z.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

M=$E2E_MAIL
M25=$E2E_WORK/mail25   # the same mailboxes for the run on 80 x 25
mkdir -p "$M25"
TODAY=$(stamp)

# start ROWS NAME USER [ENV...]: the program in a session of 80 x ROWS on
# the mail directory for that height.
start() {
    local rows=$1 name=$2 user=$3 dir=$M; shift 3
    [ "$rows" = 25 ] && dir=$M25
    tmux -L "$E2E_TMUX" new-session -d -s "$name" -x 80 -y "$rows" \
        "cd '$E2E_WORK' && MAIL='$dir' ID='$user' TERM=xterm-256color $* '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
}
row() { tmux_screen "$1" | sed -n "$2p"; }
row_is() {
    [ "$(row "$1" "$2")" = "$3" ] || { echo "--- row $2 of $1: [$(row "$1" "$2")], not [$3]"; return 1; }
}
cursor_row() { tmux -L "$E2E_TMUX" display -p -t "$1" '#{cursor_y}'; }
both() { tmux_keys s24 "$@"; tmux_keys s25 "$@"; }
both_wait() { tmux_wait s24 "$1" && tmux_wait s25 "$1"; }
# The 24 rows of s24 are the 25 rows of s25 with one blank row left out.
same_view() {
    python3 - "$(tmux_screen s25)" "$(tmux_screen s24)" <<'PY' || { echo "--- 80 x 25:"; tmux_screen s25; echo "--- 80 x 24:"; tmux_screen s24; return 1; }
import sys
full = (sys.argv[1].split("\n") + [""] * 25)[:25]
short = (sys.argv[2].split("\n") + [""] * 24)[:24]
ok = any(full[i].strip() == "" and full[:i] + full[i + 1:] == short for i in range(25))
sys.exit(0 if ok else 1)
PY
}

# marked_view ROW: s24 shows the rows of s25 but ROW (1 or 25), and the
# arrow in the last column next to the gap points to it.
marked_view() {
    python3 - "$1" "$(tmux_screen s25)" "$(tmux_screen s24)" <<'PY' || { echo "--- 80 x 25:"; tmux_screen s25; echo "--- 80 x 24:"; tmux_screen s24; return 1; }
import sys
hidden = int(sys.argv[1])
full = [l.ljust(80) for l in (sys.argv[2].split("\n") + [""] * 25)[:25]]
short = [l.ljust(80) for l in (sys.argv[3].split("\n") + [""] * 24)[:24]]
want = full[:hidden - 1] + full[hidden:]
mark = 0 if hidden == 1 else 23
want[mark] = want[mark][:79] + ("\u2191" if hidden == 1 else "\u2193")
sys.exit(0 if want == short else 1)
PY
}

# Mailboxes: a short message first, then the hard cases.
hard_cases() {
    message "ANN FRED" "$TODAY" U "Lunch" "At one?"
    local body=() i
    for i in $(seq 1 23); do body+=("twenty-three line $i"); done
    message "ANN FRED" "$TODAY" U "Full" "${body[@]}"
    body=()
    for i in $(seq 1 22); do body+=("twenty-two line $i"); done
    local many="FRED ANN BOB JOE JIM SUE TOM AMY DAN EVE GUS HAL IAN JAY KIM LEO MAX NED OLA PAM RAY"
    message "ANN $many" "$TODAY" U "" "${body[@]}"
}
fresh() {   # fresh DIR: FRED's mailbox with the three messages unread
    hard_cases >"$1/FRED"
    set_attr "$1/FRED" $((0x23))
}
for dir in "$M" "$M25"; do
    fresh "$dir"
    : >"$dir/ANN"
    set_attr "$dir/ANN" 3
done

start 24 s24 FRED
start 25 s25 FRED
check "start: both show the first message" both_wait "At one?"
check "start: every row but a blank one" same_view
check "start: the subject bar on the last row" row_is s24 24 "$(row s25 25)"
check "start: the subject named" tmux_wait s24 "Subject: Lunch"

# 23 lines and a subject: no row is blank; row 25 (farther from the cursor
# on the menu row) is left out and marked beside the gap.
both n
check "full: shown" both_wait "twenty-three line 22"
check "full: row 25 left out, the mark in the last column next to the gap" marked_view 25
check "full: the cursor's row shown" [ "$(cursor_row s24)" = 0 ]
tmux_keys s24 PgDn
check "PAGE DOWN: the other end" tmux_wait s24 "Subject: Full"
check "PAGE DOWN: row 1 left out now, and marked" marked_view 1
tmux_keys s24 z   # no command: only ends the look
check "next key: back to the normal view" tmux_wait s24 "Quit"
check "next key: row 25 left out again" marked_view 25
tmux_keys s24 PgUp
check "PAGE UP: the other end too" tmux_wait s24 "Subject: Full"
tmux_keys s24 PgUp
check "PAGE UP again: back" tmux_wait s24 "Quit"

# 22 lines under a header that wraps: again nothing is blank.
both n
check "wrapped header: shown" both_wait "twenty-two line 21"
check "wrapped header: the header's second row shown" tmux_wait s24 "OLA, "
check "wrapped header: the last body line left out, and marked" marked_view 25
tmux_keys s24 PgDn
check "wrapped header: PAGE DOWN shows it" tmux_wait s24 "twenty-two line 22"
tmux_keys s24 z
check "wrapped header: and the next key hides it again" wait_until tmux_lacks s24 "twenty-two line 22"

# Help pages: nothing that is on the screen is lost.
both h
check "help: shown" both_wait "INSTRUCTIONS"
check "help: every row but a blank one" same_view
both n
check "help: the next page" both_wait "Page 2"
check "help: page 2, every row but a blank one" same_view
both Escape
check "help: back on the mailbox screen" both_wait "Quit"

# The editor with 23 lines and the cursor on line 23: row 25 is empty and
# goes; the bar stays on the terminal's last row.
both s
both_wait "Enter the addressee :"
both ann Enter
both_wait "Subject :"
both Edit Enter
both_wait "Press ENTER when satisfied"
both Enter
both_wait "Press ESCAPE when finished"
for i in $(seq 1 22); do both -l "editor line $i"; both Enter; done
both -l "editor line 23"
check "editor: 23 lines" both_wait "editor line 23"
check "editor: every row but the empty one" same_view
check "editor: the bar on the last row" tmux_wait s24 "Press ESCAPE when finished"
check "editor: the cursor on line 23" [ "$(cursor_row s24)" = 22 ]
check "editor: nothing marked" [ "$(row s24 24 | tail -c 2)" = "d" ]
both Escape
check "send: back on the mailbox screen" both_wait " From FRED to ANN"
check "send: the 23 lines sent shown as any message" marked_view 25
both q
check "quit: 80 x 24 ends with 0" tmux_exit s24 0
check "quit: 80 x 25 ends with 0" tmux_exit s25 0
check "send: ANN got the 23 lines" [ "$(summary "$M/ANN" | cut -d'|' -f6 | tr '/' '\n' | grep -c '^editor line')" = 23 ]

# An error exit on 80 x 24: the message stays after the program.
tmux -L "$E2E_TMUX" new-session -d -s error -x 80 -y 24 \
    "cd '$E2E_WORK' && env -u ID MAIL='$M' MAIL_SHELL=none TERM=xterm-256color '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
check "error: shown" tmux_wait error "Error 2: No User ID set."
tmux_keys error Enter
check "error: code 2" tmux_exit error 2
check "error: the banner still there" tmux_wait error "Mail v4.2"

# An arrow whose bytes arrive 60 ms apart (a slow link) is one key; ESCAPE
# alone still quits.
fresh "$M"
start 24 slow FRED
check "slow link: first message" tmux_wait slow "At one?"
tmux_keys slow Escape; sent=$(date +%s%N); sleep 0.06; tmux_keys slow -l '[B'; gap=$((($(date +%s%N) - sent) / 1000000))
if [ "$gap" -lt 140 ]; then
    check "slow link: DOWN went to the next message" tmux_wait slow "twenty-three line 1"
    sleep 0.3
    check "slow link: the program still runs" tmux_lacks slow "[exit"
    tmux_keys slow Escape
    check "slow link: ESCAPE alone quits" tmux_exit slow 0
    check "slow link: nothing left over at the end" tmux_lacks slow "[B"
else
    # A machine this busy has not kept the pause near 60 ms.
    echo "note: the bytes came ${gap} ms apart, too far for the check of a split sequence"
fi

# CTRL-L repairs what another program wrote over the screen.
fresh "$M"
start 24 redraw FRED
check "redraw: shown" tmux_wait redraw "At one?"
printf '\033[5;1HNOTICE FROM ELSEWHERE' >"$(tmux -L "$E2E_TMUX" display -p -t redraw '#{pane_tty}')"
check "redraw: the notice is over the screen" tmux_wait redraw "NOTICE FROM ELSEWHERE"
tmux_keys redraw C-l
check "redraw: CTRL-L repairs it" wait_until tmux_lacks redraw "NOTICE FROM ELSEWHERE"
check "redraw: the screen as it was" tmux_wait redraw "At one?"
tmux_keys redraw q
check "redraw: CTRL-L is no command" tmux_exit redraw 0

# CTRL-Z under a job-control shell stops the program with the terminal's
# own screen back; fg goes on where it was.
tmux -L "$E2E_TMUX" new-session -d -s job -x 80 -y 24 \
    "cd '$E2E_WORK' && env PS1='job\$ ' bash --norc --noprofile -i"
tmux_wait job 'job$' >/dev/null
fresh "$M"
tmux_keys job -l "MAIL='$M' ID=FRED TERM=xterm-256color '$MAIL_BIN'"
tmux_keys job Enter
check "suspend: running" tmux_wait job "At one?"
tmux_keys job n
check "suspend: on the second message" tmux_wait job "twenty-three line 1"
pid=$(ps -o pid=,comm= --ppid "$(tmux -L "$E2E_TMUX" list-panes -t job -F '#{pane_pid}')" | awk '$2 == "dirmail" { print $1 }')
tmux_keys job C-z
check "suspend: the shell has the job stopped" tmux_wait job "Stopped"
check "suspend: the process is stopped" wait_until eval "ps -o stat= -p $pid | grep -q T"
check "suspend: the normal screen is back" tmux_lacks job "twenty-three line 1"
tmux_keys job -l "stty -a | tr ' ' '\n' | grep -xE 'icanon|echo' | tr '\n' ' '; echo"
tmux_keys job Enter
check "suspend: line editing and echo back" tmux_wait job "icanon echo"
tmux_keys job -l "fg"
tmux_keys job Enter
check "fg: the screen drawn again" tmux_wait job "twenty-three line 1"
check "fg: the menu too" tmux_wait job "Quit"
tmux_keys job n
check "fg: it goes on where it was" tmux_wait job "twenty-two line 1"
tmux_keys job q
tmux_keys job -l 'echo "[exit $?]"'
tmux_keys job Enter
check "fg: ends normally" tmux_wait job "[exit 0]"

finish
