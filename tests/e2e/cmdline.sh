#!/usr/bin/env bash
# The command line as scripts and cron use it, headless: for each case the
# exact standard output, standard error and exit code. Every exit code the
# program can end with is provoked once, with the switches, "--", "-" from
# a pipe, the calls of the mailx family and --check.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

M=$E2E_MAIL
BANNER=$'\nMail v4.2'
SENT=$'\nMail v4.2\nSending message to: \n\nANN '
NOT_MAILX="This is not the mailx-style mail command: dirmail --help shows its command line."
SEND_NEEDS="A send needs a file and at least one address: dirmail --help shows the command line."
TODAY=$(stamp)

printf 'A short note\n' >"$E2E_WORK/note.txt"
printf 'from a file named with a dash\n' >"$E2E_WORK/-dash.txt"
seq -f 'line %g' 30 >"$E2E_WORK/thirty.txt"
{ printf 'short\n'; printf '%090d\n' 1; } >"$E2E_WORK/onelong.txt"
{ printf '%090d\n' 1 2; } >"$E2E_WORK/twolong.txt"

# A fresh mail directory: FRED with two messages, one unread (the archive
# signal set), ANN and BOB with none.
fresh() {
    rm -rf "$M" && mkdir -p "$M"
    { message "ANN FRED" "$TODAY" "" "Old" "read already"
      message "BOB FRED" "$TODAY" U "New" "not read yet"; } >"$M/FRED"
    set_attr "$M/FRED" $((0x23))
    : >"$M/ANN"; set_attr "$M/ANN" 3
    : >"$M/BOB"; set_attr "$M/BOB" 3
}

# t NAME CODE STDOUT STDERR [VAR=VALUE... | -u VAR...] -- ARGS...
# Runs the program as FRED in the scratch directory with $IN (printf %b)
# on standard input; STDOUT and STDERR are the exact texts without their
# last line ends, or "~TEXT" for a text that must occur.
t() {
    local name=$1 code=$2 want_out=$3 want_err=$4; shift 4
    local unset=() sets=() mail="MAIL=$M" id="ID=fred"
    while [ "$1" != "--" ]; do
        if [ "$1" = -u ]; then
            unset+=(-u "$2")
            [ "$2" = MAIL ] && mail=""
            [ "$2" = ID ] && id=""
            shift
        else
            sets+=("$1")
        fi
        shift
    done
    shift
    local envs=("${unset[@]}" $mail $id "${sets[@]}")
    printf '%b' "${IN:-}" | (cd "$E2E_WORK" && env "${envs[@]}" "$MAIL_BIN" "$@") \
        >"$E2E_WORK/out" 2>"$E2E_WORK/err"
    RC=$?
    OUT=$(cat "$E2E_WORK/out"); ERR=$(cat "$E2E_WORK/err")
    check "$name: exit code $RC, expected $code" [ "$RC" -eq "$code" ]
    check "$name: standard output" matches "$OUT" "$want_out"
    check "$name: standard error" matches "$ERR" "$want_err"
    IN=""
}
matches() {
    local got=$1 want=$2
    if [ "${want:0:1}" = "~" ]; then [[ "$got" == *"${want:1}"* ]] && return 0
    else [ "$got" = "$want" ] && return 0; fi
    echo "--- got:"; printf '%s\n' "$got" | cat -A; echo "--- expected:"; printf '%s\n' "$want" | cat -A
    return 1
}
last_body() { summary "$1" | tail -n 1 | cut -d'|' -f6; }

# --- sends -------------------------------------------------------------------
fresh
t "send" 0 "$SENT" "" -- note.txt ann
check "send: delivered" eval '[ "$(last_body "$M/ANN")" = "A short note" ]'

fresh
t "quiet send of 30 lines" 0 "" \
    "Only the first 23 lines of thirty.txt were sent (a message holds at most 23): 7 lines left out." \
    -- --quiet thirty.txt ann
check "30 lines: the first 23 arrive" eval '[ "$(last_body "$M/ANN")" = "$(seq -f "line %g" 23 | paste -sd/)" ]'
t "one line cut" 0 "" "1 line of onelong.txt was cut to 79 characters (a message line holds at most 79)." \
    -- --quiet onelong.txt ann
t "two lines cut" 0 "" "2 lines of twolong.txt were cut to 79 characters (a message line holds at most 79)." \
    -- --quiet twolong.txt ann

fresh
IN='from a pipe\n'
t "- from a pipe" 0 "" "" -- --quiet - ann
check "- from a pipe: delivered" eval '[ "$(last_body "$M/ANN")" = "from a pipe" ]'
IN='one\ntwo\n'
t "- from a pipe, not quiet" 0 "$SENT" "" -- - ann
check "- not quiet: delivered" eval '[ "$(last_body "$M/ANN")" = "one/two" ]'

# Ended by a signal while the text is still awaited: nothing is sent, the
# sender's mailbox keeps its new-mail signal, and a script learns that the
# message did not go out.
fresh
BEFORE=$(summary "$M/FRED" | sort)
# The text comes from a pipe this script keeps open, so the read waits.
mkfifo "$E2E_WORK/text.pipe"
exec 8<>"$E2E_WORK/text.pipe"
(cd "$E2E_WORK" && MAIL="$M" ID=fred exec "$MAIL_BIN" --quiet - ann <"$E2E_WORK/text.pipe" 2>"$E2E_WORK/term.err") &
sender=$!
# Waiting in read(2), system call 0, with the program's own file.
wait_until eval "[ \"\$(cut -d' ' -f1 /proc/$sender/syscall 2>/dev/null)\" = 0 ] &&
    [ \"\$(readlink /proc/$sender/exe)\" = '$(readlink -f "$MAIL_BIN")' ]"
kill -TERM "$sender"
wait "$sender"; rc=$?
exec 8>&-
check "terminated while reading: code 11" [ "$rc" -eq 11 ]
check "terminated while reading: says nothing was sent" grep -qF "nothing was sent" "$E2E_WORK/term.err"
check "terminated while reading: ANN got nothing" eval '[ ! -s "$M/ANN" ]'
check "terminated while reading: FRED's messages kept" eval '[ "$(summary "$M/FRED" | sort)" = "$BEFORE" ]'
check "terminated while reading: FRED's signal kept" attrs_are "$M/FRED" $((0x23))

t "-- before a file beginning with -" 0 "$SENT" "" -- -- -dash.txt ann
check "--: that file sent" eval '[ "$(last_body "$M/ANN")" = "from a file named with a dash" ]'
t "-- before a file beginning with /" 4 "$BANNER" "Error 4: /X does not exist, or is empty" -- -- /X ann
t "- after the first parameter is an address" 11 $'\nMail v4.2\n\nSending message to: \n\nANN ' \
    $'Addressee, "-S", is not known to the mail system.\nError 11: The message did not reach every addressee.' \
    -- note.txt -s ann

# --- the mailx family's calls ---------------------------------------------------
fresh
BEFORE=$(od -An -c "$M/FRED")
IN='D\nE\nQ\n'
t "lone name with text piped in" 5 "$BANNER" $'Error 5: Addressees cannot be found\n'"$SEND_NEEDS" -- bob
check "lone name: FRED's mailbox unchanged" eval '[ "$(od -An -c "$M/FRED")" = "$BEFORE" ]'
check "lone name: FRED's signal unchanged" attrs_are "$M/FRED" $((0x23))
IN='disk full\n'
t "mailx -s" 7 "$BANNER" $'Error 7: Invalid switch  -s\n'"$NOT_MAILX" -- -s "disk full" root
t "-h" 7 "$BANNER" $'Error 7: Invalid switch  -h\n'"$NOT_MAILX" -- -h
t "--bogus" 7 "$BANNER" $'Error 7: Invalid switch  --bogus\n'"$NOT_MAILX" -- --bogus
IN='Q'
t "-- alone: the mailbox screen" 0 "~Quit" "" -- --
t "--quiet without a send" 5 "" $'Error 5: Addressees cannot be found\n'"$SEND_NEEDS" -- --quiet

# --- --help, --version -------------------------------------------------------------
t "--help" 0 "~Usage: dirmail [switches] [ ? | FILE ADDRESS... ]" "" -u ID -u MAIL -- --help
check "--help: the exit codes" matches "$OUT" "~74 an unexpected input/output failure"
t "--version" 0 "Mail v4.2 (dirmail ${DIRMAIL_VERSION:?})" "" -u ID -u MAIL -- --version
check "--help: the doctor" matches "$("$MAIL_BIN" --help)" "~--doctor    check the mail directory"

# --- --check -----------------------------------------------------------------------
fresh
t "--check, new mail" 0 "" "" -- --check
check "--check: the signal unchanged" attrs_are "$M/FRED" $((0x23))
set_attr "$M/FRED" 3
t "--check, no new mail" 1 "" "" -- --check
check "--check: the attributes unchanged" attrs_are "$M/FRED" 3
t "--check, no mailbox" 1 "" "" ID=zed -- --check
check "--check: no mailbox and no lock made" eval '[ "$(ls "$M" | paste -sd" ")" = "ANN BOB FRED" ]'
t "--check without ID keeps code 2" 2 "" "Error 2: No User ID set.  Unable to continue" -u ID MAIL_SHELL=none -- --check

# --- every other exit code --------------------------------------------------------
fresh
mkdir "$M/DIRBOX"
t "code 1" 1 "$BANNER" "Error 1: Unable to open mailbox file $M/DIRBOX (pass 1, code 2: Is a directory)" ID=dirbox --
t "code 2" 2 "$BANNER" "Error 2: No User ID set.  Unable to continue" -u ID MAIL_SHELL=none --
t "code 3" 3 "$BANNER" \
    "Error 3: MAIL must name the shared mail directory, but it names $E2E_WORK/none, which does not exist.  Unable to continue" \
    MAIL="$E2E_WORK/none" --
t "code 4" 4 "$BANNER" "Error 4: missing.txt does not exist, or is empty" -- missing.txt ann
t "code 5" 5 "$BANNER" \
    $'Addressee, "NOBODY", is not known to the mail system.\nError 5: Addressees cannot be found' -- note.txt nobody
t "code 6" 6 "$BANNER" 'Error 6: Invalid directory, "/no/such/dir"' -- /D/no/such/dir
t "code 10" 10 "$BANNER" \
    "Error 10: The file system of /proc/ keeps no user extended attributes, so mailboxes cannot carry their attributes.  Unable to continue" \
    MAIL=/proc --
t "code 11" 11 $'\nMail v4.2\n\nSending message to: \n\nANN ' \
    $'Addressee, "NOBODY", is not known to the mail system.\nError 11: The message did not reach every addressee.' \
    -- note.txt ann nobody

# Another run holds FRED's lock: the holder's entry and the error, on
# standard error together.
hold_live_lock "$M/FRED"
t "code 8" 8 "$BANNER" "10:29:00  Locked by JOE Error 8: FRED's mailbox is locked." -- note.txt ann
release_live_lock "$M/FRED"

# Another run takes FRED's lock while the send reads its text: ANN gets the
# message, FRED's copy cannot be kept (both attempts at the end fail).
fresh
rm -f "$E2E_WORK/keys"; mkfifo "$E2E_WORK/keys"
(cd "$E2E_WORK" && MAIL="$M" ID=fred "$MAIL_BIN" - ann <"$E2E_WORK/keys" >"$E2E_WORK/out" 2>"$E2E_WORK/err"; echo $? >"$E2E_WORK/rc") &
sender=$!
exec 3>"$E2E_WORK/keys"
# Loaded (the signal consumed) and unlocked: it reads its text now.
check "code 12: loaded and let go" wait_until eval '[ "$(attr_of "$M/FRED")" = 3 ] && ! [ -e "$M/FRED.LOK" ]'
hold_live_lock "$M/FRED" 3>&-   # the holder must not keep the text open
printf 'sent, copy lost\n' >&3
exec 3>&-
wait "$sender"
release_live_lock "$M/FRED"
check "code 12: exit code" [ "$(cat "$E2E_WORK/rc")" = 12 ]
check "code 12: standard error" matches "$(cat "$E2E_WORK/err")" \
    "~Error 12: The message reached every addressee, but the sender's copy could not be kept."
check "code 12: ANN got it" eval '[ "$(last_body "$M/ANN")" = "sent, copy lost" ]'

# The rewrite's file cannot be made (immutable), so the old mailbox stays.
: >"$M/FRED.NEW"
if chattr +i "$M/FRED.NEW" 2>/dev/null; then
    trap 'chattr -i "$M/FRED.NEW" 2>/dev/null; e2e_cleanup' EXIT
    IN='D'
    t "code 9" 9 "~Quit" "Error 9: Unable to finish writing to mailbox." --
    chattr -i "$M/FRED.NEW"
else
    echo "note: no immutable files here; code 9 is not provoked"
fi
rm -f "$M/FRED.NEW"

# The start directory removed while the run waits for a key: going back
# to it at the end is an unexpected failure, code 74 with the system's words.
fresh
mkdir "$E2E_WORK/start"
rm -f "$E2E_WORK/keys"
mkfifo "$E2E_WORK/keys"
(cd "$E2E_WORK/start" && MAIL="$M" ID=fred "$MAIL_BIN" <"$E2E_WORK/keys" >"$E2E_WORK/out" 2>"$E2E_WORK/err"; echo $? >"$E2E_WORK/rc") &
exec 3>"$E2E_WORK/keys"
printf 'x' >&3   # no command: the screen is shown again and waits
check "code 74: the mailbox screen waits" wait_until grep -q Quit "$E2E_WORK/out"
rmdir "$E2E_WORK/start"
printf 'Q' >&3
exec 3>&-
wait
check "code 74: exit code" [ "$(cat "$E2E_WORK/rc")" = 74 ]
check "code 74: standard error" matches "$(cat "$E2E_WORK/err")" \
    "Runtime error 2: No such file or directory ($E2E_WORK/start)"
check "code 74: the mailbox was saved first" eval 'summary "$M/FRED" | grep -q "^BOB|FRED|||New|"'

# A mailbox larger than the process may hold: code 74 with the system's
# words, like any unexpected failure, and no lock file left behind.
if [ "${DIRMAIL_SANITIZE:-OFF}" = ON ]; then
    echo "note: the memory limit is not tried under the sanitizers (they reserve the address space)"
else
    fresh
    python3 -c "
import sys
msg = b'ANN FRED\r\n10:00 - Tuesday, 22 Dec 26\r\n\r\nV4.2\r\nS\r\n' + b'x' * 70 + b'\r\n'
open(sys.argv[1], 'wb').write((msg * 20 + b'\x0c\r\n') * 20000)" "$M/FRED"
    OUT=$(cd "$E2E_WORK" && echo q | MAIL="$M" ID=fred prlimit --as=$((24 * 1024 * 1024)) "$MAIL_BIN" 2>&1 >/dev/null); rc=$?
    check "out of memory: code 74" [ "$rc" -eq 74 ]
    check "out of memory: the system's words" grep -qF "Runtime error 8: Cannot allocate memory" <<<"$OUT"
    check "out of memory: no lock file left" eval '! compgen -G "$M/*.LOK" >/dev/null'
    check "out of memory: the mailbox whole" [ "$(stat -c %s "$M/FRED")" = 48460000 ]
fi

# On a terminal too, --check and a quiet send take no screen and write
# nothing; the pane shows only what the shell prints around them.
fresh
tmux -L "$E2E_TMUX" new-session -d -s quiet -x 80 -y 25 \
    "cd '$E2E_WORK' && export MAIL='$M' ID=fred TERM=xterm-256color; echo start; '$MAIL_BIN' --check; echo \"[check \$?]\"; '$MAIL_BIN' --quiet note.txt ann; echo \"[exit \$?]\"; sleep 30"
check "terminal: --check and --quiet end" tmux_exit quiet 0
check "terminal: nothing written" eval '[ "$(tmux_screen quiet | grep -v "^$" | paste -sd" ")" = "start [check 0] [exit 0]" ]'
check "terminal: the quiet send delivered" eval '[ "$(last_body "$M/ANN")" = "A short note" ]'

# Code 255 needs a terminal that is too small; headless there is always a
# screen.
tmux -L "$E2E_TMUX" new-session -d -s tiny -x 80 -y 20 \
    "cd '$E2E_WORK' && MAIL='$M' ID=fred TERM=xterm-256color '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
check "code 255" tmux_exit tiny 255
check "code 255: the size named" tmux_wait tiny "needs at least 80 columns"

finish
