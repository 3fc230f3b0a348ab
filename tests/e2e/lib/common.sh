# Shared by the end-to-end scripts: a scratch mail directory, the DOS
# attributes of its files, headless runs and tmux sessions of the real
# binaries, and the failure count.
# Source it: . "$E2E_LIB/common.sh"

: "${MAIL_BIN:?MAIL_BIN must name the mail binary}"
set -u

# Output follows the locale: the scripts run in a UTF-8 one unless a check
# names another.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
# The scripts name the mail directory and the user themselves: a DIRMAIL or
# MAIL_SHELL of the developer's own login must not reach the programs.
unset DIRMAIL MAIL_SHELL

E2E_WORK=$(mktemp -d /tmp/mail-e2e.XXXXXX)
E2E_MAIL="$E2E_WORK/mail"
E2E_TMUX="e2e$$"
mkdir -p "$E2E_MAIL"
e2e_failures=0

# The processes that still work in E2E_WORK (it or a directory in it their
# current directory, or a file there open), this shell aside: one find over
# /proc, whose entries are the links themselves, run from / so that the
# search itself never counts.
e2e_work_users() {
    cd / && find /proc/[0-9]*/cwd /proc/[0-9]*/fd -maxdepth 1 \( -lname "$E2E_WORK" -o -lname "$E2E_WORK/*" \) 2>/dev/null |
        cut -d/ -f3 | sort -u | grep -vx -e "$$" -e "${BASHPID:-$$}"
}
# A program that got its hangup may still be saving a mailbox: removing the
# directory under it would leave what it writes next behind. So the
# programs are waited for (about 10 s, then killed by their ids) before the
# directory goes, and the removal is repeated should a file still appear.
e2e_cleanup() {
    tmux -L "$E2E_TMUX" kill-server 2>/dev/null
    local i pids
    for i in $(seq 1 100); do
        pids=$(e2e_work_users)   # a subshell: the cd stays there
        [ -z "$pids" ] && break
        sleep 0.1
    done
    # shellcheck disable=SC2086  # a list of ids
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
    for i in 1 2 3 4 5; do
        rm -rf "$E2E_WORK" 2>/dev/null
        [ -e "$E2E_WORK" ] || break
        sleep 0.2
    done
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*"; e2e_failures=$((e2e_failures + 1)); }
check() {   # check DESCRIPTION TEST-COMMAND...
    local what=$1; shift
    "$@" || fail "$what"
}
finish() {
    if [ "$e2e_failures" -ne 0 ]; then
        echo "$e2e_failures failure(s)"
        exit 1
    fi
    echo "$(basename "$0"): all checks passed"
    exit 0
}

# The DOS attribute byte of a file as a decimal number ("none", "missing").
attr_of() {
    python3 - "$1" <<'PY'
import os, struct, sys
p = sys.argv[1]
if not os.path.lexists(p):
    print("missing"); sys.exit()
try:
    v = os.getxattr(p, "user.DOSATTRIB")
except OSError:
    print("none"); sys.exit()
nul = v.find(b"\0")
text = v[:nul] if nul >= 0 else v
if nul < 0 or len(v) < ((nul + 2) // 2) * 2 + 4:
    print(int(text, 16)); sys.exit()
h = ((nul + 2) // 2) * 2
s = ((h + 4 + 3) // 4) * 4
print(struct.unpack_from("<I", v, s + 4)[0] & 0xFF)
PY
}
# Sets the attribute byte in the text form.
set_attr() { python3 -c 'import os,sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", ("0x%x" % int(sys.argv[2])).encode() + b"\0")' "$1" "$2"; }

# A mailbox message in the file form, CR LF line ends:
# message SENDER-LINE DATE-LINE FLAGS SUBJECT BODY-LINE...
message() {
    local sender=$1 date=$2 flags=$3 subject=$4; shift 4
    printf '%s\r\n%s\r\n\r\n%sV4.2\r\n%s\r\n' "$sender" "$date" "$flags" "$subject"
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf '\f\r\n'
}

# Runs mail headless as USER with the given keys on standard input:
# run_headless USER KEYS [ARGS...]; output in $OUT, exit status in $RC.
run_headless() {
    local user=$1 keys=$2; shift 2
    OUT=$(cd "$E2E_WORK" && printf '%b' "$keys" | MAIL="$E2E_MAIL" ID="$user" "$MAIL_BIN" "$@" 2>&1)
    RC=$?
}

# tmux sessions, one per user: tmux_start NAME USER [ARGS...]
tmux_start() {
    local name=$1 user=$2; shift 2
    tmux -L "$E2E_TMUX" new-session -d -s "$name" -x 80 -y 25 \
        "cd '$E2E_WORK' && MAIL='$E2E_MAIL' ID='$user' TERM=xterm-256color '$MAIL_BIN' $*; echo \"[exit \$?]\"; sleep 30"
}
tmux_keys() { local name=$1; shift; tmux -L "$E2E_TMUX" send-keys -t "$name" "$@"; }
tmux_screen() { tmux -L "$E2E_TMUX" capture-pane -p -t "$1"; }
# Waits up to 10 s until the pane shows TEXT; fails (returns 1) otherwise.
tmux_wait() {
    local name=$1 text=$2 i
    for i in $(seq 1 100); do
        tmux_screen "$name" | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    echo "--- screen of $name while waiting for [$text]:"
    tmux_screen "$name"
    return 1
}

# Answers "Strike a key when ready" with Enter once the pane asks, and waits
# until the program has taken it: the program drops whatever else was typed
# ahead, so a key sent before then would be lost.
tmux_strike() {
    local name=$1
    tmux_wait "$name" "Strike a key when ready" || return 1
    tmux_keys "$name" Enter
    wait_until eval '! tmux_screen "$name" | grep -qF "Strike a key when ready"' || {
        echo "--- screen of $name still waiting for a key:"; tmux_screen "$name"; return 1; }
}
# Like tmux_start, with a command PREFIX in front of the program, for a fixed
# clock or extra environment: tmux_start_with NAME USER PREFIX [ARGS...],
# for example PREFIX "$(clock_at '2026-12-22 10:30:00')" or
# "env PATH='/some/dir':\$PATH".
tmux_start_with() {
    local name=$1 user=$2 prefix=$3; shift 3
    tmux -L "$E2E_TMUX" new-session -d -s "$name" -x 80 -y 25 \
        "cd '$E2E_WORK' && MAIL='$E2E_MAIL' ID='$user' TERM=xterm-256color $prefix '$MAIL_BIN' $*; echo \"[exit \$?]\"; sleep 30"
}
# Waits up to 10 s for the session's program to end with CODE.
tmux_exit() { tmux_wait "$1" "[exit $2]"; }
# Waits up to 10 s until COMMAND... succeeds; fails (returns 1) otherwise.
wait_until() {
    local i
    for i in $(seq 1 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# Succeeds when FILE holds exactly the bytes read from standard input;
# shows both (control characters visible) when it does not:
# message ... | same_bytes FILE
same_bytes() {
    local file=$1 expected
    expected=$(mktemp "$E2E_WORK/expected.XXXXXX")
    cat >"$expected"
    if cmp -s "$file" "$expected"; then rm -f "$expected"; return 0; fi
    echo "--- $file holds:"; cat -A "$file" 2>&1
    echo "--- expected:"; cat -A "$expected"
    rm -f "$expected"
    return 1
}
# The number of messages (end lines) in a mailbox file.
message_count() { grep -c $'^\f\r$' "$1" 2>/dev/null || true; }
# A mailbox message that someone copied on (its copier line filled in):
# copied_message SENDER-LINE DATE-LINE COPIER FLAGS SUBJECT BODY-LINE...
copied_message() {
    local sender=$1 date=$2 copier=$3 flags=$4 subject=$5; shift 5
    printf '%s\r\n%s\r\n%s\r\n%sV4.2\r\n%s\r\n' "$sender" "$date" "$copier" "$flags" "$subject"
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf '\f\r\n'
}
# libfaketime is preloaded itself, not through its wrapper: the wrapper keeps
# a semaphore named by its process id, which a killed wrapper leaves behind,
# and a later wrapper that gets the same id refuses to start.
faketime_library() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
        [ -e "$lib" ] && break
    done
    echo "$lib"
}
# A command prefix that starts a program's clock at WHEN (YYYY-MM-DD HH:MM:SS;
# it runs on from there): tmux_start_with NAME USER "$(clock_at WHEN)"
clock_at() { printf "env LD_PRELOAD='%s' FAKETIME='@%s'" "$(faketime_library)" "$1"; }
# run_headless with the clock set to WHEN: run_headless_at WHEN USER KEYS [ARGS...]
run_headless_at() {
    local when=$1 user=$2 keys=$3; shift 3
    OUT=$(cd "$E2E_WORK" && printf '%b' "$keys" | MAIL="$E2E_MAIL" ID="$user" \
        env LD_PRELOAD="$(faketime_library)" FAKETIME="@$when" "$MAIL_BIN" "$@" 2>&1)
    RC=$?
}
# Succeeds when the session's screen does not show TEXT now; shows the
# screen when it does.
tmux_lacks() {
    local name=$1 text=$2
    ! tmux_screen "$name" | grep -qF -- "$text" && return 0
    echo "--- [$text] is on the screen of $name:"; tmux_screen "$name"
    return 1
}
# Another run's live lock on FILE: its lock file names JOE and stays
# flocked (as a running program keeps it) until release_live_lock FILE.
hold_live_lock() {
    printf '10:29:00  Locked by JOE\0' >"$1.LOK"
    rm -f "$E2E_WORK/holder"
    # flock gives its command no copy of the descriptor; the command notes
    # its id once the lock is taken.
    flock -o -x "$1.LOK" sh -c 'echo $$ >"$1.tmp" && mv "$1.tmp" "$1"; exec sleep 60' sh "$E2E_WORK/holder" &
    E2E_HOLDERS="$! "
    wait_until test -s "$E2E_WORK/holder" && E2E_HOLDERS+=$(cat "$E2E_WORK/holder")
}
release_live_lock() {
    # shellcheck disable=SC2086  # two ids
    kill $E2E_HOLDERS 2>/dev/null
    wait 2>/dev/null
    rm -f "$1.LOK"
}
# tmux_wait with a limit of 30 s, for what follows the five seconds of a
# lock attempt that must fail.
tmux_wait_long() {
    local i
    for i in $(seq 1 300); do
        tmux_screen "$1" | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    tmux_wait "$1" "$2"
}
# libfaketime is preloaded ahead of the runtime of a sanitizer build; let
# such a build run under it all the same.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
