#!/usr/bin/env bash
# The curses library is loaded only when a terminal is drawn on: with it
# broken (an empty file found first in the library path), "?", a headless
# session and a command-line send work as ever, and a start on a terminal
# ends through the program's own exit with code 255 and the loader's words.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

M=$E2E_MAIL
W=$E2E_WORK
BROKEN=$W/lib
mkdir "$BROKEN"
: >"$BROKEN/libncursesw.so.6"
NO_CURSES="LD_LIBRARY_PATH=$BROKEN"
for u in ANN FRED; do : >"$M/$u"; set_attr "$M/$u" 3; done

# Headless runs, each beside the same run with the library in place.
both() {   # both USER KEYS ARGS...: $OUT and $RC without curses, $WITH and $WITH_RC with it
    local user=$1 keys=$2; shift 2
    WITH=$(cd "$W" && printf '%b' "$keys" | MAIL="$M" ID="$user" "$MAIL_BIN" "$@" 2>&1); WITH_RC=$?
    OUT=$(cd "$W" && printf '%b' "$keys" | env "$NO_CURSES" MAIL="$M" ID="$user" "$MAIL_BIN" "$@" 2>&1); RC=$?
}

both fred "" "?"
check "? without mail: code 0" [ "$RC" -eq 0 ] && [ "$WITH_RC" -eq 0 ]
check "? without mail: the same output" [ "$OUT" = "$WITH" ]

printf 'Hello from ann\n' >"$W/note.txt"
OUT=$(cd "$W" && env "$NO_CURSES" MAIL="$M" ID=ann "$MAIL_BIN" note.txt fred </dev/null 2>&1); RC=$?
check "command-line send: code 0" [ "$RC" -eq 0 ]
check "command-line send: delivered" grep -q "Hello from ann" "$M/FRED"

# New mail: "?" loads the mailbox, a headless session reads it.
set_attr "$M/FRED" $((0x23))
OUT=$(cd "$W" && env "$NO_CURSES" MAIL="$M" ID=fred "$MAIL_BIN" "?" </dev/null 2>&1); RC=$?
check "? with mail: code 0" [ "$RC" -eq 0 ]
check "? with mail: not marked read without a user" grep -q "^UV4.2" "$M/FRED"
OUT=$(cd "$W" && printf 'q' | env "$NO_CURSES" MAIL="$M" ID=fred "$MAIL_BIN" 2>&1); RC=$?
check "headless session: code 0" [ "$RC" -eq 0 ]
check "headless session: the message shown" out_has "Hello from ann"
check "headless session: the message saved as read" eval 'summary "$M/FRED" | grep -q "^ANN|FRED||[^|U]*|"'

# On a terminal the library is needed: the run ends as with a terminal it
# cannot drive, saying why in the loader's own words.
tmux_start_with term fred "env '$NO_CURSES'"
check "terminal: exit 255" tmux_exit term 255
check "terminal: says the library could not be loaded" \
    tmux_wait term "dirmail cannot draw on the terminal without the curses library ("
check "terminal: in the loader's words" tmux_wait term "libncursesw.so.6: file too short)."
check "terminal: no screen probe complaint" tmux_lacks term "Cannot detect the type of screen"
check "terminal: the mailbox untouched" [ "$(attr_of "$M/FRED")" = 3 ]

# And with the library in place the same start draws the mailbox screen.
tmux_start term2 fred
check "terminal with curses: the mailbox screen" tmux_wait term2 "Quit"
tmux_keys term2 q
check "terminal with curses: quits" tmux_exit term2 0

finish
