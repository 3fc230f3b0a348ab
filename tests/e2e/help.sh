#!/usr/bin/env bash
# The help pages of the real program on a terminal: from the H command of
# the mailbox screen, and from "/?" on the command line (also without ID and
# MAIL); "--help" prints the plain usage text instead. The quoted lines, boxes, label bars and navigation.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

row() { tmux_screen "$1" | sed -n "$2p"; }
row_eq() { [ "$(row "$1" "$2")" = "$3" ]; }
row_is() { row_eq "$@" || { echo "--- row $2 of $1: [$(row "$1" "$2")], not [$3]"; return 1; }; }
# rows_are NAME FIRST-ROW LINE...: the rows from FIRST-ROW on, exactly.
rows_are() {
    local name=$1 r=$2 line ok=0; shift 2
    for line in "$@"; do row_is "$name" "$r" "$line" || ok=1; r=$((r + 1)); done
    return $ok
}
# page NAME KEY BAR TITLE-ROW: presses KEY and waits for the page's bar.
page() { tmux_keys "$1" "$2"; wait_until row_eq "$1" 1 "$3" || row_is "$1" 1 "$3"; }
# Without NetWare the four flag blocks of page 3 stand one row apart.
flag_headings() {
    local at
    for at in 9:A 13:L 17:P 21:R; do
        row_is fred "${at%:*}" "              ──────────────────────  Flag ${at#*:}  ──────────────────────" || return 1
    done
}

BOX1='               ╔═════════════════════════════════════════════════╗       Page 1'
BOX2='               ╔═════════════════════════════════════════════════╗       Page 2'
TITLE1='               ║  INSTRUCTIONS  FOR  USE  OF  THE  MAIL  SYSTEM  ║'

message "ANN FRED" "10:00 - Tuesday, 22 Dec 26" "" "Lunch" "Are we meeting at one?" >"$E2E_MAIL/FRED"
set_attr "$E2E_MAIL/FRED" 3

tmux_start fred FRED
check "mailbox screen" tmux_wait fred "Are we meeting at one?"

check "H: page 1" page fred h "Next Flags Transfer Dist Editing Syntax Quit help"
check "page 1: box" rows_are fred 2 "$BOX1" "$TITLE1" \
    '               ╚═════════════════════════════════════════════════╝' ""
check "page 1: addressing heading" row_is fred 11 \
    '           ──────────────────────  ADDRESSING  ──────────────────────'
check "page 1: the first addressing line" wait_until eval \
    'row fred 12 | grep -q "^Messages are sent by specifying a list of one or more User Names.  Groups$"'
check "page 1: the wildcards" row_is fred 15 "  ?   matches any single character"
check "page 1: no logged-on line without NetWare" tmux_lacks fred "**"
check "page 1: the examples" rows_are fred 18 \
    "Thus,  ?ON  matches DON, JON, RON, etc." \
    "       M?CK matches MICK, MACK, etc." \
    "       M*   matches any name starting with M."

check "N: page 2, the same bar" page fred n "Next Flags Transfer Dist Editing Syntax Quit help"
check "page 2: box" rows_are fred 2 "$BOX2" "$TITLE1"
check "page 2: the commands" rows_are fred 6 \
    "Send  - Sends a file.  You are prompted for addressees, and flags may be set to" \
    "        ensure that the recipients take certain actions on the message." "" \
    "Copy  - Copies the current message to another recipient.  Action is much the" \
    "        same as for Send, except that the message is sent without editing." "" \
    "Edit  - Loads the current message into the edit screen so that it can be" \
    "        altered before copying to another addressee." "" \
    "Print - Prints the current message.  Lines are added to the printout to show" \
    "        the sender and recipient, and other details." "" \
    "File  - Files the current message.  The format of the text in the file is" \
    "        the same as used by the Print option." "" \
    "List  - Use this option to list addressees.  This can help to find a name that" \
    "        has been forgotten, or to find out how many people would be addressed"
check "page 2: no red letters without NetWare" tmux_lacks fred "red letters"

check "M on page 2: page 1" page fred m "Next Flags Transfer Dist Editing Syntax Quit help"
check "page 1 again" row_is fred 2 "$BOX1"

check "F: page 3" page fred f "Next Main Transfer Dist Editing Syntax Quit help"
check "page 3: box" rows_are fred 2 \
    "                                   ╔═════════╗" \
    "                                   ║  FLAGS  ║" \
    "                                   ╚═════════╝"
check "page 3: flag headings apart without NetWare" flag_headings
check "page 3: no I flag without NetWare" tmux_lacks fred "Flag I"

check "t (small): page 4" page fred t "Next Main Flags Dist Editing Syntax Quit help"
check "page 4: box" row_is fred 3 "                                 ║  TRANSFER  ║"

check "D: page 5" page fred D "Next Main Flags Transfer Editing Syntax Quit help"
check "page 5: box" row_is fred 3 "                            ║  DISTRIBUTION  LISTS  ║"
check "page 5: comments" row_is fred 22 "Lines starting with a / character are comments.  They are ignored."

check "E: page 6" page fred e "Next Main Flags Transfer Dist Syntax Quit help"
check "page 6: every line" rows_are fred 3 \
    "                                  ║  EDITING  ║" \
    "                                  ╚═══════════╝" "" \
    "                               Full screen editing" "" \
    "         When editing messages or distribution lists on the screen, the" \
    "         following keys may be used in addition to the arrow keys:" "" \
    "            HOME   : Move the cursor to start of line" \
    "            END    : Move the cursor to end of line" \
    "            CTRL-Y : Delete the current line" \
    "            CTRL-U : Restore the last line deleted" "" \
    "               ──────────────────────────────────────────────────" "" \
    "                           Editing highlighted entries" "" \
    "    When editing input in highlighted boxes, the following keys may be used:" "" \
    "            HOME   : Move the cursor to start of line" \
    "            END    : Move the cursor to end of line" \
    "            CTRL-Y : Clear the input line" \
    "            ESCAPE : Undoes all changes and restores the original line"

SYNTAX=(
    "Syntax:  dirmail [/D<PathName>] [ ? | /? | <FileName> <AddressList> ]"
    "Where:   <PathName>    = the pathname of directory to change to."
    "         <FileName>    = the full pathname of a text file to send."
    "         <AddressList> = a list of one or more User Names,"
    "                         separated by spaces."
    ""
    "dirmail                   - by itself runs the mail program unconditionally."
    ""
    "dirmail '?'               - stays in the program only if there is unread mail."
    ""
    "dirmail FileName AddressList - sends the message in the file to all the named"
    "                               addressees.  The file must be a text file, and"
    "                               only the first 23 lines are sent."
    "                               Example:  dirmail MYFILE.TXT FRED JIM"
    ""
    "dirmail /?                - Displays this screen."
    ""
    "dirmail /D PathName       - Changes the current directory to the PathName"
    "                            while running the program."
)
SYNTAX_BAR="Next Main Flags Transfer Dist Editing Quit help"
syntax_page() {   # syntax_page NAME: the syntax page is on the screen
    rows_are "$1" 2 \
        "                          ╔═════════════════════════╗" \
        "                          ║  NETWORK  MAIL  SYSTEM  ║" \
        "                          ╚═════════════════════════╝" "" \
        "${SYNTAX[@]}"
}
check "S: page 7" page fred s "$SYNTAX_BAR"
check "page 7: every line" syntax_page fred
check "pressing the page's own letter draws it again" page fred s "$SYNTAX_BAR"
check "N on page 7: page 1" page fred n "Next Flags Transfer Dist Editing Syntax Quit help"
check "page 1 after page 7" row_is fred 2 "$BOX1"

tmux_keys fred x
tmux_keys fred q
check "Q leaves the help" tmux_wait fred "Are we meeting at one?"
check "back on the mailbox screen" row_is fred 1 '$Dist Answer Copy Delete Edit File Help List Print Quit Send'
check "Escape leaves too" page fred h "Next Flags Transfer Dist Editing Syntax Quit help"
tmux_keys fred Escape
check "Escape: back on the mailbox screen" tmux_wait fred "Are we meeting at one?"
tmux_keys fred q
check "fred: quits with code 0" tmux_exit fred 0

# "/?": the syntax page first, then the program ends with 0; neither ID nor
# MAIL is needed.
for switch in "/?"; do
    s=s${switch//[^a-z]/}
    tmux -L "$E2E_TMUX" new-session -d -s "$s" -x 80 -y 25 \
        "cd '$E2E_WORK' && env -u ID -u MAIL TERM=xterm-256color '$MAIL_BIN' '$switch'; echo \"[exit \$?]\"; sleep 30"
    check "$switch: the syntax page" wait_until row_eq "$s" 1 "$SYNTAX_BAR"
    check "$switch: every line" syntax_page "$s"
    check "$switch: N goes on to page 1" page "$s" n "Next Flags Transfer Dist Editing Syntax Quit help"
    tmux_keys "$s" q
    check "$switch: ends with code 0" tmux_exit "$s" 0
done

# "--help" on a terminal too: the usage text on standard output, no pages.
tmux -L "$E2E_TMUX" new-session -d -s usage -x 80 -y 25 \
    "cd '$E2E_WORK' && env -u ID -u MAIL TERM=xterm-256color '$MAIL_BIN' --help | head -1; echo \"[exit \${PIPESTATUS[0]}]\"; sleep 30"
check "--help: ends with code 0" tmux_exit usage 0
check "--help: the usage line" row_is usage 1 "Usage: dirmail [switches] [ ? | FILE ADDRESS... ]"

finish
