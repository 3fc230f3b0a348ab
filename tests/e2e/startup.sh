#!/usr/bin/env bash
# Start-up and exit of the real program: the banner, the switches, the exit
# codes and their exact messages, headless and on a terminal.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

# Long lines wrap at 80 columns as on the screen: look at the joined text.
has() { [[ "${OUT//$'\n'/}" == *"$1"* ]] || { echo "--- output:"; echo "$OUT"; return 1; }; }

# Headless cases: run_headless sets MAIL and ID; env overrides come first.
OUT=$(cd "$E2E_WORK" && env -u ID MAIL="$E2E_MAIL" MAIL_SHELL=none "$MAIL_BIN" </dev/null 2>&1); RC=$?
check "no ID: code 2" [ "$RC" -eq 2 ]
check "no ID: banner" has "Mail v4.2"
check "no ID: message" has "Error 2: No User ID set.  Unable to continue"

OUT=$(cd "$E2E_WORK" && env -u MAIL ID=fred "$MAIL_BIN" </dev/null 2>&1); RC=$?
check "no MAIL: code 3" [ "$RC" -eq 3 ]
check "no MAIL: message" has "Error 3: No MAIL variable specified.  Unable to continue"

OUT=$(cd "$E2E_WORK" && MAIL="   " ID=fred "$MAIL_BIN" </dev/null 2>&1); RC=$?
check "blank MAIL: code 3" [ "$RC" -eq 3 ]

: >"$E2E_WORK/spool"
OUT=$(cd "$E2E_WORK" && MAIL="$E2E_WORK/spool" ID=fred "$MAIL_BIN" </dev/null 2>&1); RC=$?
check "MAIL names a file: code 3" [ "$RC" -eq 3 ]
check "MAIL names a file: says what it names" has "$E2E_WORK/spool"

OUT=$(cd "$E2E_WORK" && MAIL="$E2E_WORK/none" ID=fred "$MAIL_BIN" </dev/null 2>&1); RC=$?
check "missing mail directory: code 3" [ "$RC" -eq 3 ]
check "missing mail directory: says so" has "it names $E2E_WORK/none, which does not exist.  Unable to continue"

run_headless fred "" /X
check "invalid switch: code 7" [ "$RC" -eq 7 ]
check "invalid switch: message" has "Error 7: Invalid switch  /X"

run_headless fred "" /dQ:
check "drive switch: code 6" [ "$RC" -eq 6 ]
check "drive switch: message" has 'Error 6: Invalid drive, "Q:"'

run_headless fred "" /D/no/such/dir
check "directory switch: code 6" [ "$RC" -eq 6 ]
check "directory switch: message" has 'Error 6: Invalid directory, "/no/such/dir"'

OUT=$("$MAIL_BIN" --version); RC=$?
check "version" [ "$OUT" = "Mail v4.2 (dirmail ${DIRMAIL_VERSION:?})" ] && [ "$RC" -eq 0 ]

# The help switch needs neither ID nor MAIL.
OUT=$(cd "$E2E_WORK" && env -u ID -u MAIL "$MAIL_BIN" /? </dev/null 2>&1); RC=$?
check "help switch: code 0" [ "$RC" -eq 0 ]
check "help switch: syntax" has "dirmail [/D<PathName>]"

# "?" without new mail: a mailbox is created, read-only and hidden, and the
# program ends quietly.
run_headless fred "" "?"
check "? without mail: code 0" [ "$RC" -eq 0 ]
check "? creates the mailbox read-only and hidden" [ "$(attr_of "$E2E_MAIL/FRED")" = 3 ]
check "? without mail: nothing but the banner" [ "$(printf '%s' "$OUT" | grep -cv '^ *$')" -le 1 ]

# "?" with the archive signal set shows the mailbox and, at the end of
# input, saves and ends as a Quit would.
message "ANN FRED" "10:00 - Tuesday, 22 Dec 26" U "Hello" "First line" >"$E2E_MAIL/FRED"
set_attr "$E2E_MAIL/FRED" $((0x23))
run_headless fred "" "?"
check "? with mail: code 0" [ "$RC" -eq 0 ]
check "? with mail: the message is not marked read without a user" \
    grep -q "^UV4.2" "$E2E_MAIL/FRED"

# Reading headless: the message is shown, Quit saves it as read.
run_headless fred "Q"
check "headless read: code 0" [ "$RC" -eq 0 ]
check "headless read: message shown" has "First line"
check "headless read: U cleared" grep -q $'^V4.2\r$' "$E2E_MAIL/FRED"
check "headless read: read-only and hidden, no archive" [ "$(attr_of "$E2E_MAIL/FRED")" = 3 ]

# On a terminal: an error stays visible after the program has ended, and a
# terminal smaller than 80 x 25 is refused with the size needed.
tmux -L "$E2E_TMUX" new-session -d -s small -x 80 -y 25 \
    "cd '$E2E_WORK' && env -u ID MAIL='$E2E_MAIL' MAIL_SHELL=none TERM=xterm-256color '$MAIL_BIN'; echo \"[exit \$?]\"; stty -a | tr ' ' '\n' | grep -xE 'icanon|echo' | tr '\n' ' '; echo; sleep 30"
check "terminal: error shown" tmux_wait small "Error 2: No User ID set."
tmux_keys small Enter
check "terminal: exit code" tmux_wait small "[exit 2]"
check "terminal: banner still visible" tmux_wait small "Mail v4.2"
check "terminal: line editing and echo back on" tmux_wait small "icanon echo"

# A terminal smaller than 80 x 24 is refused with its size and the size
# needed, and nothing else: the screen probe's complaint would name the
# wrong cause.
for size in "80 23" "79 30"; do
    set -- $size
    tmux -L "$E2E_TMUX" new-session -d -s "tiny$1" -x "$1" -y "$2" \
        "cd '$E2E_WORK' && MAIL='$E2E_MAIL' ID=fred TERM=xterm-256color '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
    check "$1 x $2: exit 255" tmux_wait "tiny$1" "[exit 255]"
    check "$1 x $2: size named" \
        tmux_wait "tiny$1" "The terminal is $1 x $2; dirmail needs at least 80 columns and 24 rows."
    check "$1 x $2: no screen probe complaint" tmux_lacks "tiny$1" "Cannot detect the type of screen"
    check "$1 x $2: the size message alone" [ "$(tmux_screen "tiny$1" | grep -cv '^ *$')" -eq 2 ]
done

# Colours: the menu bar is white on blue (44) where the terminal has colours,
# and no colour is used with NO_COLOR set to something; set but empty, it
# leaves the colours on.
colour_of() { tmux -L "$E2E_TMUX" capture-pane -e -p -t "$1" | head -1; }
for mode in colour mono empty; do
    no_color=""; [ "$mode" = mono ] && no_color="NO_COLOR=1"; [ "$mode" = empty ] && no_color="NO_COLOR="
    tmux -L "$E2E_TMUX" new-session -d -s "$mode" -x 80 -y 25 \
        "cd '$E2E_WORK' && MAIL='$E2E_MAIL' ID=ann TERM=xterm-256color $no_color '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
    check "$mode: mailbox screen" tmux_wait "$mode" "Quit"
done
check "colour: blue menu bar" grep -q $'\e\\[44m' <<<"$(colour_of colour)"
check "empty NO_COLOR: still blue" grep -q $'\e\\[44m' <<<"$(colour_of empty)"
check "mono: no colour" bash -c '! grep -q $'"'"'\e\\[4[1-7]m'"'"' <<<"$1"' _ "$(colour_of mono)"
for mode in colour mono empty; do tmux_keys "$mode" Q; check "$mode: quits" tmux_wait "$mode" "[exit 0]"; done

# A terminal type curses does not know is no usable screen either; the
# program still ends through its own exit.
tmux -L "$E2E_TMUX" new-session -d -s unknown -x 80 -y 25 \
    "cd '$E2E_WORK' && MAIL='$E2E_MAIL' ID=fred TERM=no-such-terminal '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
check "unknown terminal: exit 255" tmux_wait unknown "[exit 255]"
check "unknown terminal: says why" tmux_wait unknown 'cannot use the terminal type "no-such-terminal"'

finish
