# Helpers for the scripts that read mail: today's date lines, a strict
# reading of a mailbox file, lock files and their holders, the processes
# behind tmux sessions, and leaving a session whatever it shows.
# Source it after common.sh: . "$E2E_LIB/mailbox.sh"

# A date line as the program stamps it, for now or for `date -d` TEXT
# (messages of today are never taken for old unread ones).
stamp() { LC_ALL=C date -d "${1:-now}" '+%H:%M - %A, %-d %b %y'; }

# One line per message of a mailbox file, in file order:
# FROM|RECIPIENTS|COPIER|FLAGS|SUBJECT|BODY LINES JOINED BY "/".
# Fails, naming the fault, when the file is not whole: every line must end
# in CR LF and every message in its end line.
summary() {
    python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
if data and not data.endswith(b"\f\r\n"):
    sys.exit("torn: the file does not end with an end line")
for n, chunk in enumerate(data.split(b"\f\r\n")[:-1], 1):
    lines = chunk.split(b"\r\n")
    if lines[-1] != b"" or any(b"\n" in l or b"\r" in l for l in lines):
        sys.exit("message %d: a line without CR LF" % n)
    lines = lines[:-1]
    if len(lines) < 4:
        sys.exit("message %d: %d header lines" % (n, len(lines)))
    sender, date, copier, flags = (l.decode("latin-1") for l in lines[:4])
    rest = [l.decode("latin-1") for l in lines[4:]]
    subject = rest.pop(0) if "V" in flags else ""
    if "T" in flags.split("V")[0]:
        rest.pop(0)
    who, _, to = sender.partition(" ")
    print("|".join([who, to, copier, flags.split("V")[0], subject, "/".join(rest)]))
PY
}
# The subjects of a mailbox in file order, one line each.
subjects() { summary "$1" | cut -d'|' -f5; }
# How often a subject occurs in a mailbox.
subject_count() { subjects "$1" | grep -cxF -- "$2"; }
# Succeeds when the mailbox holds exactly these subjects, in this order.
subjects_are() {
    local file=$1; shift
    local got want
    got=$(subjects "$file" | paste -sd' ')
    want="$*"
    [ "$got" = "$want" ] || { echo "--- subjects of $file: [$got], expected [$want]"; return 1; }
}
# The same regardless of their order.
subjects_are_set() {
    local file=$1; shift
    local got want
    got=$(subjects "$file" | sort | paste -sd' ')
    want=$(printf '%s\n' "$@" | sort | paste -sd' ')
    [ "$got" = "$want" ] || { echo "--- subjects of $file: [$got], expected [$want] in any order"; return 1; }
}
# Succeeds when the attributes of FILE are CODE (decimal); shows them if not.
attrs_are() {
    local got
    got=$(attr_of "$1")
    [ "$got" = "$2" ] || { echo "--- attributes of $1: $got, expected $2"; return 1; }
}
# The attributes a mailbox must have at rest: read-only and hidden, and the
# archive signal exactly when it still holds unread messages.
rest_attrs_right() {
    local want=3
    summary "$1" | cut -d'|' -f4 | grep -q U && want=$((0x23))
    attrs_are "$1" "$want"
}

# A lock file beside MAILBOX as another workstation writes it:
# write_lock MAILBOX HH:MM:SS HOLDER
write_lock() { printf '%s  Locked by %s\0' "$2" "$3" >"$1.LOK"; }
# Keeps MAILBOX's lock file flocked, as a live holder does, for SECONDS in
# the background; the holder's pid (a sleep holding the file) is in $HOLDER.
hold_lock() {
    # The holder waits for the lock: the probe below takes it for a moment
    # while the holder is still starting on a busy machine.
    ( exec 9<"$1.LOK"; flock -w 10 9 && exec sleep "$2" ) &
    HOLDER=$!
    wait_until eval "! flock -n '$1.LOK' true"
}
# The entry of a lock file: its bytes up to the first NUL.
entry_of() { tr '\0' '\n' <"$1" | head -n 1; }

# Whether the output of the last run_headless ($OUT, wrapped lines joined)
# holds TEXT; shows the output when the answer is not the expected one.
out_has() { [[ "${OUT//$'\n'/}" == *"$1"* ]] || { echo "--- output:"; echo "$OUT"; return 1; }; }
out_lacks() { [[ "${OUT//$'\n'/}" != *"$1"* ]] || { echo "--- output:"; echo "$OUT"; return 1; }; }

# The pid of the program running in tmux session NAME.
mail_pid() {
    local pane
    pane=$(tmux -L "$E2E_TMUX" list-panes -t "$1" -F '#{pane_pid}')
    ps -o pid=,comm= --ppid "$pane" | awk '$2 == "dirmail" { print $1 }'
}
# Waits until process PID has ended.
wait_ended() { wait_until eval "! kill -0 $1 2>/dev/null"; }

# Quits the mailbox screen of session NAME and waits for the exit code:
# a notice of newly arrived mail is answered with a key and the screen shown
# then is left too. Fails when the program does not end with code 0.
quit_session() {
    local name=$1 round key text
    for round in 1 2 3 4 5 6; do
        wait_until screen_has "$name" "[exit " "Strike a key when ready" "Quit" || break
        if screen_has "$name" "[exit "; then
            screen_has "$name" "[exit 0]" && return 0
            break
        fi
        key=q text=Quit
        screen_has "$name" "Strike a key when ready" && key=x text="Strike a key when ready"
        tmux_keys "$name" "$key"
        wait_until eval "! screen_has '$name' '$text'" || break
    done
    echo "--- $name did not end with code 0:"; tmux_screen "$name"
    return 1
}
# tmux_wait with room for lock attempts (about 5 s each): up to 20 s.
tmux_wait_long() { tmux_wait "$1" "$2" 2>/dev/null >/dev/null || tmux_wait "$1" "$2"; }
# Succeeds when the screen of session NAME shows any of the TEXTs.
screen_has() {
    local name=$1 screen text; shift
    screen=$(tmux_screen "$name")
    for text in "$@"; do [[ $screen == *"$text"* ]] && return 0; done
    return 1
}

# end_lock_race TAG: two runs of FRED, A and B (sessions aTAG, bTAG), read
# M1 and M2 of $BOX; M3 arrives, A quits and waits at the notice holding
# the lock, B deletes M2 and quits: B is then in its lock attempts at the
# end of its run.
end_lock_race() {
    {
        message "ANN FRED" "$(stamp)" U "M1" "Body 1"
        message "ANN FRED" "$(stamp)" U "M2" "Body 2"
    } >"$BOX"
    set_attr "$BOX" $((0x23))
    tmux_start "a$1" fred
    tmux_start "b$1" fred
    check "end lock $1: A reading" tmux_wait "a$1" "Body 1"
    check "end lock $1: B reading" tmux_wait "b$1" "Body 1"
    message "BOB FRED" "$(stamp)" U "M3" "Body 3" >>"$BOX"
    set_attr "$BOX" $((0x23))
    tmux_keys "a$1" q
    check "end lock $1: A at the notice" tmux_wait "a$1" "You have more new messages waiting."
    tmux_keys "b$1" n
    check "end lock $1: B moved" tmux_wait "b$1" "Body 2"
    tmux_keys "b$1" d
    tmux_keys "b$1" q
    check "end lock $1: B tries again" tmux_wait_long "b$1" "Mailbox locked - trying again . . ."
}

# A large mailbox of N messages from ANN dated DATE, "Msg 00001" on, each of
# 30 body lines that name their message and line, so that a torn or doubled
# message shows: numbered_mailbox PATH N DATE
numbered_mailbox() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
path, n, date = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
with open(path, "wb") as f:
    for i in range(1, n + 1):
        f.write(b"ANN FRED\r\n%s\r\n\r\nV4.2\r\nMsg %05d\r\n" % (date, i))
        for line in range(1, 31):
            f.write(b"%05d-%02d %s\r\n" % (i, line, b"abcdefghij" * 6))
        f.write(b"\f\r\n")
PY
}
