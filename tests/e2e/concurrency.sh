#!/usr/bin/env bash
# Many senders at once: eight command-line sends start at the same moment,
# each sending three messages to ANN, while ANN reads and saves on a
# terminal. Every message whose sender reported success arrives whole,
# once, and none is interleaved with another; a message that could not be
# delivered is reported by its sender's exit code, never silently missing.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
W=$E2E_WORK
SENDERS=10
ROUNDS=10
LINES=20

no_locks() { ! compgen -G "$M/*.LOK" >/dev/null || { echo "--- lock files left:"; ls "$M"; return 1; }; }
row1_has() { tmux_screen "$1" | head -n 1 | grep -qF -- "$2"; }

for k in $(seq 1 "$SENDERS"); do
    for m in $(seq 1 "$ROUNDS"); do
        for j in $(seq 1 "$LINES"); do printf 'SEND%d message %d line %d\r\n' "$k" "$m" "$j"; done >"$W/s$k.$m.txt"
    done
done
for j in 1 2 3; do message "JOE ANN" "09:0$j - Monday, 21 Dec 26" U "Old $j" "Waiting $j"; done >"$M/ANN"
set_attr "$M/ANN" $((0x23))

tmux_start ann ANN
check "ann: reading" tmux_wait ann "Waiting 1"

# Each sender waits for the start signal, then sends its messages one after
# the other and notes each exit code.
for k in $(seq 1 "$SENDERS"); do
    (
        cd "$W" || exit
        while [ ! -e "$W/go" ]; do sleep 0.01; done
        for m in $(seq 1 "$ROUNDS"); do
            MAIL="$M" ID="send$k" "$MAIL_BIN" "s$k.$m.txt" ann </dev/null >"$W/out.$k.$m" 2>&1
            echo $? >"$W/rc.$k.$m"
        done
    ) &
done
touch "$W/go"

# ANN moves on and saves (space) while the senders run.
while [ "$(ls "$W"/rc.* 2>/dev/null | wc -l)" -lt $((SENDERS * ROUNDS)) ]; do
    tmux_keys ann n
    sleep 0.05
    tmux_keys ann Space
    sleep 0.05
done
wait

# Quit; mail that arrived since the last save is announced and shown first.
quit_ann() {
    local round
    for round in $(seq 1 10); do
        wait_until row1_has ann "Quit" || { tmux_screen ann; return 1; }
        tmux_keys ann q
        wait_until eval 'tmux_screen ann | grep -qF -e "[exit " -e "Strike a key when ready"' || { tmux_screen ann; return 1; }
        tmux_screen ann | grep -qF "[exit 0]" && return 0
        tmux_screen ann | grep -qF "[exit " && { tmux_screen ann; return 1; }
        tmux_keys ann Enter
    done
    return 1
}
check "ann: quits with code 0" quit_ann

delivered=""
for k in $(seq 1 "$SENDERS"); do
    for m in $(seq 1 "$ROUNDS"); do
        rc=$(cat "$W/rc.$k.$m")
        case $rc in
        0) delivered+=" $k.$m" ;;
        11) check "send$k message $m: the failure is reported" grep -q "ANN - mailbox locked." "$W/out.$k.$m" ;;
        *) fail "send$k message $m: exit code $rc"; cat "$W/out.$k.$m" ;;
        esac
    done
done
echo "delivered:$delivered"
check "at least one message was delivered" [ -n "$delivered" ]

# Every message in ANN's mailbox must be whole: the expected header and
# body for its sender and number, each delivered one exactly once, nothing
# else between them.
check "ann: every delivered message whole, once, none interleaved" \
    python3 - "$M/ANN" "$LINES" "$delivered" <<'PY'
import re, sys
path, lines, delivered = sys.argv[1], int(sys.argv[2]), sys.argv[3].split()
data = open(path, "rb").read()
ok = True
shown = 0
def bad(why):
    global ok, shown
    ok = False
    shown += 1
    if shown <= 10:
        print("---", why)
if not data.endswith(b"\f\r\n"):
    bad("the mailbox does not end with an end line")
msgs = data.split(b"\f\r\n")[:-1]
seen = {}
for i, raw in enumerate(msgs):
    if not raw.endswith(b"\r\n"):
        bad("message %d does not end its last line: %r" % (i, raw[-40:])); continue
    rows = raw[:-2].split(b"\r\n")
    if len(rows) < 5:
        bad("message %d is too short: %r" % (i, raw)); continue
    sender, date, copier, flags, subject, body = rows[0], rows[1], rows[2], rows[3], rows[4], rows[5:]
    if not re.fullmatch(rb"\d\d:\d\d - \w+, \d\d? \w{3} \d\d", date) or copier or flags not in (b"V4.2", b"UV4.2"):
        bad("message %d has a broken header: %r" % (i, rows[:5])); continue
    if sender == b"JOE ANN":
        key = "JOE " + subject.decode()
        if body != [b"Waiting " + subject[-1:]]:
            bad("JOE's message %r has a broken body" % subject)
    else:
        m = re.fullmatch(rb"SEND(\d+) ANN", sender)
        if not m or subject or not body:
            bad("message %d has an unexpected header: %r" % (i, rows[:5])); continue
        k = m.group(1).decode()
        n = re.fullmatch(rb"SEND\d+ message (\d+) line 1", body[0])
        key = "%s.%s" % (k, n.group(1).decode() if n else "?")
        want = [("SEND%s message %s line %d" % (k, key.split(".")[1], j)).encode() for j in range(1, lines + 1)]
        if body != want:
            bad("message %s is not whole: %r" % (key, body))
    seen[key] = seen.get(key, 0) + 1
for key, count in seen.items():
    if count != 1:
        bad("%s arrived %d times" % (key, count))
for key in delivered:
    if key not in seen:
        bad("%s was reported delivered but is missing" % key)
for key in seen:
    if not key.startswith("JOE") and key not in delivered:
        bad("%s arrived though its sender reported a failure" % key)
for j in (1, 2, 3):
    if "JOE Old %d" % j not in seen:
        bad("JOE's message %d is lost" % j)
sys.exit(0 if ok else 1)
PY
# Read-only and hidden; archive too while unread messages remain.
if grep -q $'^UV4.2\r$' "$M/ANN"; then want=35; else want=3; fi
check "ann: mailbox attributes" [ "$(attr_of "$M/ANN")" = "$want" ]

# Every sender kept its own copies.
for k in $(seq 1 "$SENDERS"); do
    check "send$k keeps a copy of each message" [ "$(message_count "$M/SEND$k")" = "$ROUNDS" ]
done
check "no lock left" no_locks

# One user's scripts at once: ten command-line sends by FRED start together.
# Each addressee copy and each of FRED's own copies is kept.
: >"$M/JOE"; set_attr "$M/JOE" 3
rm -f "$W/go"
for k in $(seq 1 10); do
    printf 'FRED copy %d\r\n' "$k" >"$W/f$k.txt"
    (
        cd "$W" || exit
        while [ ! -e "$W/go" ]; do sleep 0.01; done
        MAIL="$M" ID=fred "$MAIL_BIN" "f$k.txt" joe </dev/null >"$W/fout.$k" 2>&1
        echo $? >"$W/frc.$k"
    ) &
done
touch "$W/go"
wait
copies_of() { grep -a '^FRED copy' "$1" | tr -d '\r' | sort -V; }
# A run that waited too long for FRED's own lock ends with code 8: at the
# start it has sent nothing, at the end its addressee has the message but
# FRED's copy is not written. Any other outcome is a fault.
to_joe=() to_fred=()
for k in $(seq 1 10); do
    rc=$(cat "$W/frc.$k")
    if [ "$rc" = 0 ]; then
        to_joe+=("FRED copy $k"); to_fred+=("FRED copy $k")
    elif [ "$rc" = 8 ] && grep -q "FRED's mailbox is locked." "$W/fout.$k"; then
        :
    elif [ "$rc" = 8 ] && grep -q "Unable to write to mailbox" "$W/fout.$k"; then
        to_joe+=("FRED copy $k")
    else
        fail "one user: run $k ended with code $rc"; cat "$W/fout.$k"
    fi
done
check "one user: at least one run served" [ "${#to_fred[@]}" -gt 0 ]
check "one user: JOE gets every message sent, once" \
    same_bytes <(copies_of "$M/JOE") < <(printf '%s\n' "${to_joe[@]}")
check "one user: FRED keeps the copy of every run that ended well, once" \
    same_bytes <(copies_of "$M/FRED") < <(printf '%s\n' "${to_fred[@]}")
check "one user: no lock left" no_locks

finish
