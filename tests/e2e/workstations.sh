#!/usr/bin/env bash
# DOS workstations (this program's DOS version) on a Samba share of the
# mail directory, as peers of this program's runs on the server: the test
# client in lib/workstation.py locks, appends and protects over a real SMB
# connection to a private smbd, while Linux senders deliver and the owner
# reads and rewrites on the server. What the doctor can tell of the share
# and of the workstations' clocks.
# Everything lands whole; each side's locks stand against the other; the
# archive bit crosses the share both ways; a workstation whose clock is off
# clears live locks, which is why the workstations must take their time from
# the server.
#
# The smbd runs in a network namespace of its own (its loopback is private,
# so it meets no other test's server), on 127.0.0.23.
if [ -z "${WORKSTATIONS_NETNS:-}" ] && unshare -n true 2>/dev/null; then
    WORKSTATIONS_NETNS=1 exec unshare -n bash "$0" "$@"
fi
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"
. "$E2E_LIB/smbd.sh"

PY=/usr/bin/python3
"$PY" -c 'import smbc' 2>/dev/null || { echo "skipped: python3-smbc is missing (scripts/install-deps installs it)"; finish; }

ADDR=127.0.0.1
if [ -n "${WORKSTATIONS_NETNS:-}" ]; then
    ip link set lo up && ip addr add 127.0.0.23/8 dev lo && ADDR=127.0.0.23
fi

smbd_prepare "$ADDR"
smbd_conf
WS_PIDS=()
stop_all() {
    local pid
    for pid in "${WS_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    kill "$SMBD" 2>/dev/null; wait 2>/dev/null
    e2e_cleanup
}
trap stop_all EXIT
smbd_start

# ws [--offset SECONDS] USER COMMAND ARGS...: the test client; output in $OUT, code in $RC.
ws() {
    local offset=()
    [ "$1" = --offset ] && { offset=(--offset "$2"); shift 2; }
    OUT=$("$PY" "$E2E_LIB/workstation.py" "${offset[@]}" "$SMB_ADDR" "$SMB_PORT" "$SMB_CONF" "$@" 2>&1)
    RC=$?
}
BOX="$E2E_MAIL/OWNER"
# Every message whole, each body line once: whole BODY...
whole() {
    local got want
    got=$(summary "$BOX" | cut -d'|' -f6 | sort | paste -sd' ') || return 1
    want=$(printf '%s\n' "$@" | sort | paste -sd' ')
    [ "$got" = "$want" ] || { echo "--- bodies of $BOX: [$got], expected [$want]"; return 1; }
}

# --- one workstation's delivery, step by step ---------------------------
run_headless OWNER "" "?"
check "a new mailbox shows read-only and hidden" seen_is OWNER "RH (3)"
# A DOS editor left the file's end marker: the text ends there.
printf '\x1a' >>"$BOX"
ws ws1 send OWNER "From DOS" "Hello from a workstation"
check "workstation: delivered (code $RC)" [ "$RC" -eq 0 ]
check "workstation: nothing on its status line" [ "$OUT" = "OWNER " ]
check "workstation: the lock file deleted" [ ! -e "$BOX.LOK" ]
check "workstation: the Ctrl-Z cut, the message whole" whole "Hello from a workstation"
check "workstation: read-only and hidden again, archive set by the share's write" seen_is OWNER "RHA (23)"
# The archive bit crosses the share: the workstation's write is new mail here.
MAIL="$E2E_MAIL" ID=OWNER "$MAIL_BIN" --check
check "the workstation's new mail is seen on the server" [ $? -eq 0 ]
run_headless OWNER "Q"
check "the owner reads it" out_has "Hello from a workstation"
check "read on the server: the workstations see no new mail" seen_is OWNER "RH (3)"
printf 'From Linux\n' >"$E2E_WORK/linux.txt"
run_headless LINUX "" linux.txt OWNER
check "a Linux delivery: the workstations see new mail" seen_is OWNER "RHA (23)"
smb "setmode OWNER -a" >/dev/null
MAIL="$E2E_MAIL" ID=OWNER "$MAIL_BIN" --check
check "a workstation's attrib -a: no new mail on the server" [ $? -eq 1 ]
run_headless OWNER "Q"

# --- locks across the share ----------------------------------------------
# A fresh lock a workstation holds stands against Linux senders: shown, left
# alone, code 11.
ws ws2 lock OWNER
check "workstation lock: taken (code $RC)" [ "$RC" -eq 0 ]
LOCK=$(od -An -c "$BOX.LOK")
SNAPSHOT=$(od -An -c "$BOX")
run_headless LINUX "" linux.txt OWNER
check "fresh workstation lock: code 11" [ "$RC" -eq 11 ]
check "fresh workstation lock: its entry shown" out_has "Locked by WS2 - mailbox locked."
check "fresh workstation lock: left alone" [ "$(od -An -c "$BOX.LOK")" = "$LOCK" ]
check "fresh workstation lock: mailbox untouched" [ "$(od -An -c "$BOX")" = "$SNAPSHOT" ]
rm -f "$BOX.LOK"
# One ten minutes old is cleared.
ws --offset -600 ws2 lock OWNER
run_headless LINUX "" linux.txt OWNER
check "old workstation lock: delivered (code $RC)" [ "$RC" -eq 0 ]
check "old workstation lock: cleared" out_has "Locked by WS2 - Old lock cleared"
check "old workstation lock: no lock left" [ ! -e "$BOX.LOK" ]

# A live lock of this program, held by the owner's run at the notice of new
# mail: a workstation's create-new fails, and one whose clock agrees with
# the server's lets it stand.
hold_owner_lock() {
    tmux_start holder OWNER
    tmux_wait holder "Quit Send" || return 1
    run_headless LINUX "" linux.txt OWNER
    tmux_keys holder q
    tmux_wait holder "You have more new messages waiting." && [ -e "$BOX.LOK" ]
}
check "owner's run: holds its lock" hold_owner_lock
ws ws3 send OWNER "Refused" "Not delivered"
check "live Linux lock: the workstation is refused (code $RC)" [ "$RC" -eq 8 ]
check "live Linux lock: the holder shown" eval '[[ "$OUT" == "OWNER "*"Locked by OWNER - mailbox locked." ]]'
check "live Linux lock: nothing delivered" eval '! grep -q "Not delivered" "$BOX"'
check "live Linux lock: still there" [ -e "$BOX.LOK" ]
# The workstations judge a lock by the time of day in its entry: one whose
# clock (ten minutes ahead) or time zone (an hour behind) is more than five
# minutes from the server's takes a live lock for an old one.
for offset in 600 -3600; do
    if [ "$offset" != 600 ]; then
        check "owner's run, again: holds its lock" hold_owner_lock
    fi
    ws --offset "$offset" ws3 send OWNER "Skewed" "Through a live lock $offset"
    check "clock $offset s off: the live lock cleared (code $RC)" \
        eval '[ "$RC" -eq 0 ] && [[ "$OUT" == *"Locked by OWNER - Old lock cleared"* ]]'
    check "clock $offset s off: delivered under the owner's lock" grep -q "Through a live lock $offset" "$BOX"
    check "owner's run: ends" quit_session holder
    tmux -L "$E2E_TMUX" kill-session -t holder 2>/dev/null
done

# --- what the doctor can tell -------------------------------------------
# It reads the Samba configuration through testparm found on PATH (here one
# that reads this test's smb.conf), and the clocks in the lock files.
mkdir -p "$E2E_WORK/bin"
printf '#!/bin/sh\nexec /usr/bin/testparm "$@" "%s"\n' "$E2E_WORK/testparm.conf" >"$E2E_WORK/bin/testparm"
chmod +x "$E2E_WORK/bin/testparm"
doctor() { OUT=$(MAIL="$E2E_MAIL" ID=OWNER PATH="$E2E_WORK/bin:$PATH" "$MAIL_BIN" --doctor 2>&1); RC=$?; }
cp "$SMB_CONF" "$E2E_WORK/testparm.conf"
doctor
check "doctor: the share as README defines it is right" out_lacks "The Samba share [mail] ($E2E_MAIL)"
check "doctor: the clock rule for its workstations" out_has "The Samba share [mail] reaches $E2E_MAIL/: its workstations must take their time from this host"
sed 's/store dos attributes = yes/store dos attributes = no/; s/map archive = no/map archive = yes/; s/^  oplocks = no//' "$SMB_CONF" >"$E2E_WORK/testparm.conf"
doctor
check "doctor: attributes in permission bits named (code $RC)" eval '[ "$RC" -eq 1 ] &&
    out_has "The Samba share [mail] ($E2E_MAIL) keeps the DOS attributes in permission bits (map archive)"'
check "doctor: client caching named" out_has "lets its clients cache files (oplocks and SMB2 leases)"
check "doctor: the cure given" out_has "in the share [mail] of smb.conf: oplocks = no, level2 oplocks = no"
ws --offset 600 ws2 lock OWNER
doctor
check "doctor: a workstation's clock ten minutes off" \
    out_has "by the clock of WS2's workstation, 10 minutes from this host's clock when it was written"
rm -f "$BOX.LOK"
ws ws2 lock OWNER
doctor
check "doctor: a workstation on the server's time is not named" out_lacks "by the clock of"
rm -f "$BOX.LOK"

# --- several workstations and Linux senders at once -----------------------
# Three workstations and three Linux senders, five messages each, to one
# mailbox while its owner reads and rewrites it on the server. A sender that
# finds the mailbox locked sends again, as its user would.
run_headless OWNER "Q"
EXPECTED=()
while IFS= read -r line; do EXPECTED+=("$line"); done < <(summary "$BOX" | cut -d'|' -f6)
STOP="$E2E_WORK/stop"
for w in 1 2 3; do
    (
        for n in 1 2 3 4 5; do
            "$PY" "$E2E_LIB/workstation.py" "$SMB_ADDR" "$SMB_PORT" "$SMB_CONF" "WS$w" send OWNER "W$w-$n" "W$w-$n body" 100 \
                >>"$E2E_WORK/ws$w.out" 2>&1 || echo "W$w-$n failed" >>"$E2E_WORK/failures"
        done
    ) &
    WS_PIDS+=($!)
    EXPECTED+=("W$w-1 body" "W$w-2 body" "W$w-3 body" "W$w-4 body" "W$w-5 body")
done
for l in 1 2 3; do
    (
        for n in 1 2 3 4 5; do
            printf 'L%s-%s body\n' "$l" "$n" >"$E2E_WORK/l$l.txt"
            for try in $(seq 1 20); do
                (cd "$E2E_WORK" && MAIL="$E2E_MAIL" ID="LINUX$l" "$MAIL_BIN" --quiet "l$l.txt" OWNER) \
                    2>>"$E2E_WORK/l$l.out" && continue 2
            done
            echo "L$l-$n failed" >>"$E2E_WORK/failures"
        done
    ) &
    WS_PIDS+=($!)
    EXPECTED+=("L$l-1 body" "L$l-2 body" "L$l-3 body" "L$l-4 body" "L$l-5 body")
done
# The owner reads and rewrites (deleting nothing) until the senders are done.
( while [ ! -e "$STOP" ]; do
      printf 'Q' | MAIL="$E2E_MAIL" ID=OWNER "$MAIL_BIN" >/dev/null 2>&1 || echo "owner run: $?" >>"$E2E_WORK/owner.out"
  done ) &
OWNER_PID=$!
WS_PIDS+=("$OWNER_PID")
for pid in "${WS_PIDS[@]}"; do [ "$pid" = "$OWNER_PID" ] || wait "$pid"; done
touch "$STOP"
wait "$OWNER_PID"
WS_PIDS=()
check "at once: every sender delivered" eval '[ ! -e "$E2E_WORK/failures" ] || { cat "$E2E_WORK/failures" "$E2E_WORK"/*.out; false; }'
check "at once: the owner's runs were never refused for long" eval \
    '! grep -qv "owner run: 8" "$E2E_WORK/owner.out" 2>/dev/null || { cat "$E2E_WORK/owner.out"; false; }'
check "at once: every message whole, none lost or doubled" whole "${EXPECTED[@]}"
check "at once: no lock left" [ ! -e "$BOX.LOK" ]
run_headless OWNER "Q"
# The workstations see the new-mail signal exactly while unread messages remain.
REST="RH (3)"
summary "$BOX" | cut -d'|' -f4 | grep -q U && REST="RHA (23)"
check "at once: at rest after the owner's last run" seen_is OWNER "$REST"
finish
