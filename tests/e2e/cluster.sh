#!/usr/bin/env bash
# Two hosts on one GlusterFS volume: a private glusterd on 127.0.0.2 in a
# network namespace of the test's own, a replica-2 volume of two bricks in
# the scratch directory with the settings README gives, and two FUSE mounts
# of it, each in a mount namespace of its own (a host). Senders on both
# hosts at once while the owner reads on both: everything lands whole and
# once. A holder killed on host A, and host A's client process killed while
# its run holds a lock: host B's next send takes the lock over at once. The
# hosts with different boot ids: the same on the volume (its flock reaches
# both), while on a local directory such a lock is judged by its entry. One
# brick's process killed: mail still flows on both hosts, and after the
# brick is back the bricks agree. The doctor names the file system.
if [ -z "${CLUSTER_NAMESPACE:-}" ]; then
    for tool in glusterd gluster glusterfs nsenter ip; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed (scripts/install-deps brings glusterfs-server and glusterfs-client)"
            exit 0
        fi
    done
    if [ ! -c /dev/fuse ]; then
        echo "skipped: this machine has no /dev/fuse, so no FUSE mount can be made"
        exit 0
    fi
    for dir in /var/lib/glusterd /run/gluster /var/log/glusterfs; do
        if [ ! -d "$dir" ]; then
            echo "skipped: $dir is missing (the glusterfs packages make it), so glusterd's state cannot be put aside"
            exit 0
        fi
    done
    if ! unshare --mount --net --pid --fork --mount-proc --propagation private true 2>/dev/null; then
        echo "skipped: this machine allows no mount, network and process namespaces for a private glusterd"
        exit 0
    fi
    # Everything glusterd starts lives in these namespaces: its ports are
    # on a loopback of the test's own, and whatever is left when the test
    # ends is ended with the namespace's first process.
    CLUSTER_NAMESPACE=1 exec unshare --mount --net --pid --fork --mount-proc --propagation private bash "$0"
fi
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
[ -n "${CLUSTER_TRACE:-}" ] && set -x
. "$E2E_LIB/mailbox.sh"

W=$E2E_WORK
S=$W/gluster            # glusterd's state, logs and sockets, and the bricks
MNT=$W/mnt              # where each host mounts the volume
M=$MNT/mail             # the mail directory, as every host sees it
VOL=dmcluster
SERVER=127.0.0.2
mkdir -p "$S/state" "$S/run" "$S/log" "$S/brick1" "$S/brick2" "$MNT"
umask 002

declare -A HOST CLIENT   # a host's namespace holder, its FUSE client
GLUSTERD=""

cluster_cleanup() {
    local h
    for h in "${!HOST[@]}"; do nsenter -t "${HOST[$h]}" -m umount -l "$MNT" 2>/dev/null; done
    for h in "${!CLIENT[@]}"; do kill "${CLIENT[$h]}" 2>/dev/null; done
    [ -n "$GLUSTERD" ] && G volume stop "$VOL" >/dev/null 2>&1
    for pid in $(brick_pids) $(cat "$S"/run/shd/*/*.pid 2>/dev/null); do kill "$pid" 2>/dev/null; done
    [ -n "$GLUSTERD" ] && kill "$GLUSTERD" 2>/dev/null
    for h in "${!HOST[@]}"; do kill "${HOST[$h]}" 2>/dev/null; done
    # shellcheck disable=SC2046,SC2086  # ids
    wait ${HOST[@]} ${CLIENT[@]} $GLUSTERD 2>/dev/null
    e2e_cleanup
}
trap cluster_cleanup EXIT

G() { gluster --mode=script --glusterd-sock="$S/glusterd.socket" --log-file="$S/log/cli.log" "$@"; }
brick_pids() { cat "$S"/run/vols/"$VOL"/*.pid 2>/dev/null; }
# The namespace is entered in the same working directory.
on() { local h=$1; shift; nsenter -t "${HOST[$h]}" -m --wd="$PWD" -- "$@"; }
mounted_on() { on "$1" awk -v m="$MNT" '$5 == m && / - fuse.glusterfs / { found = 1 } END { exit !found }' /proc/self/mountinfo; }

# --- the server ----------------------------------------------------------
ip link set lo up
# glusterd and its bricks keep state, pid files and logs under fixed paths:
# here they are the scratch directory's.
mount --bind "$S/state" /var/lib/glusterd
mount --bind "$S/run" /run/gluster
mount --bind "$S/log" /var/log/glusterfs
cat >"$S/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $S/state
    option transport-type socket
    option transport.socket.bind-address $SERVER
    option transport.socket.listen-port 24007
    option glusterd-sockfile $S/glusterd.socket
    option ping-timeout 0
    option event-threads 1
end-volume
EOF
glusterd -N -f "$S/glusterd.vol" -p "$S/glusterd.pid" -l "$S/log/glusterd.log" &
GLUSTERD=$!
if ! wait_until eval "G volume list >/dev/null 2>&1"; then
    echo "skipped: glusterd would not start here"; tail -5 "$S/log/glusterd.log"; exit 0
fi
# Two bricks on one server: "force", as gluster warns of exactly that.
G volume create "$VOL" replica 2 "$SERVER:$S/brick1" "$SERVER:$S/brick2" force >/dev/null || { fail "volume created"; finish; }
for option in performance.quick-read performance.open-behind performance.stat-prefetch; do
    G volume set "$VOL" "$option" off >/dev/null || fail "volume: $option off"
done
G volume start "$VOL" >/dev/null || { fail "volume started"; finish; }

# --- the hosts -------------------------------------------------------------
# A host: a mount namespace held by a sleeping process, and the volume
# mounted in it by a client of its own (in the foreground, so that its id
# is the one to kill). Extra client options follow the name.
start_host() {
    local h=$1; shift
    if [ -z "${HOST[$h]:-}" ]; then
        unshare --mount --propagation private sleep 100000 &
        HOST[$h]=$!
        wait_until test "$(readlink /proc/"${HOST[$h]}"/ns/mnt)" != "$(readlink /proc/self/ns/mnt)"
    fi
    # nsenter itself becomes the client: its id is the client's.
    nsenter -t "${HOST[$h]}" -m -- glusterfs -N "$@" --volfile-server="$SERVER" --volfile-id="$VOL" "$MNT" \
        2>>"$S/log/client-$h.err" &
    CLIENT[$h]=$!
    wait_until mounted_on "$h" && wait_until on "$h" test -d "$MNT/."
}
COHERENT=(--direct-io-mode=enable --entry-timeout=0 --attribute-timeout=0 --negative-timeout=0)
start_host A "${COHERENT[@]}"
start_host B "${COHERENT[@]}"
if ! mounted_on A || ! mounted_on B; then
    echo "skipped: the volume could not be mounted through FUSE here"; cat "$S/log/client-"*.err; tail -5 "$S"/log/*mnt*.log; exit 0
fi

# Runs the program on a host: run_on HOST USER KEYS [ARGS...]; $OUT, $RC.
run_on() {
    local h=$1 user=$2 keys=$3; shift 3
    OUT=$(cd "$W" && printf '%b' "$keys" | on "$h" env MAIL="$M" ID="$user" "$MAIL_BIN" "$@" 2>&1)
    RC=$?
}
# A command-line send from a host, timed: send_from HOST SENDER FILE ADDRESSEE
send_from() {
    local start=$EPOCHREALTIME
    run_on "$1" "$2" "" "$3" "$4"
    ELAPSED=$(python3 -c "print(round(($EPOCHREALTIME - $start) * 1000))")
}

set_attr_on() { on "$1" python3 -c 'import os,sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", ("0x%x" % int(sys.argv[2])).encode() + b"\0")' "$2" "$3"; }

on A mkdir -p "$M"
on A chmod 2770 "$M"
message "JOE FRED" "$(stamp)" U "Welcome" "First line" | on A tee "$M/FRED" >/dev/null
set_attr_on A "$M/FRED" $((0x23))
check "the attributes set on host A are seen on host B" \
    [ "$(on B python3 -c 'import os,sys; print(os.getxattr(sys.argv[1], "user.DOSATTRIB"))' "$M/FRED")" = "b'0x23\\x00'" ]

# --- the doctor ------------------------------------------------------------
run_on A fred "" --doctor
check "doctor: names GlusterFS" out_has "The mail directory is on GlusterFS (fuse.glusterfs, $SERVER:$VOL, mounted at $MNT)."
check "doctor: the unnamed-file fallback" out_has "It makes no unnamed files (O_TMPFILE)"
check "doctor: the swap fallback" out_has "It cannot swap two names (RENAME_EXCHANGE)"
check "doctor: dead holders elsewhere taken at once" out_has "Its flock reaches every host"
check "doctor: the volume's settings" out_has "gluster volume set $VOL performance.quick-read off"
check "doctor: the client's options seen" out_has "Its client runs with direct-io-mode=enable,entry-timeout=0"
check "doctor: no finding about the client" out_lacks "runs without"

# --- senders on both hosts, the owner reading on both ------------------------
SENDERS=6     # on each host
ROUNDS=4
for h in A B; do
    for k in $(seq 1 "$SENDERS"); do
        for m in $(seq 1 "$ROUNDS"); do
            for j in 1 2 3; do printf '%s%d message %d line %d\r\n' "$h" "$k" "$m" "$j"; done >"$W/$h$k.$m.txt"
        done
    done
done
SENDING=""
for h in A B; do
    for k in $(seq 1 "$SENDERS"); do
        (
            while [ ! -e "$W/go" ]; do sleep 0.01; done
            for m in $(seq 1 "$ROUNDS"); do
                (cd "$W" && on "$h" env MAIL="$M" ID="$h$k" "$MAIL_BIN" --quiet "$h$k.$m.txt" FRED </dev/null) \
                    >"$W/out.$h$k.$m" 2>&1
                echo $? >"$W/rc.$h$k.$m"
            done
        ) &
        SENDING+=" $!"
    done
done
touch "$W/go"
reads=0
read_failures=0
while [ "$(ls "$W"/rc.* 2>/dev/null | wc -l)" -lt $((2 * SENDERS * ROUNDS)) ]; do
    for h in A B; do
        run_on "$h" fred "Q"
        reads=$((reads + 1))
        [ "$RC" -eq 0 ] || { read_failures=$((read_failures + 1)); echo "--- reading on $h ended with $RC:"; echo "$OUT" | tail -3; }
    done
done
# shellcheck disable=SC2086  # the senders' ids
wait $SENDING
run_on B fred "Q"
check "the owner's $reads runs on both hosts all ended with code 0" [ "$read_failures" -eq 0 ]
delivered=""
for h in A B; do
    for k in $(seq 1 "$SENDERS"); do
        for m in $(seq 1 "$ROUNDS"); do
            rc=$(cat "$W/rc.$h$k.$m")
            if [ "$rc" -eq 0 ]; then delivered+=" $h$k.$m"; else fail "sender $h$k message $m: code $rc"; cat "$W/out.$h$k.$m"; fi
        done
    done
done
on A cat "$M/FRED" >"$W/fred.copy"
check "every message delivered, whole and once" \
    python3 - "$W/fred.copy" "$delivered" <<'PY'
import re, sys
data, delivered = open(sys.argv[1], "rb").read(), sys.argv[2].split()
problems = []
if not data.endswith(b"\f\r\n"):
    problems.append("the mailbox does not end with an end line")
seen = {}
for raw in data.split(b"\f\r\n")[:-1]:
    rows = raw[:-2].split(b"\r\n") if raw.endswith(b"\r\n") else None
    if not rows or len(rows) < 6 or rows[2] or rows[3] not in (b"V4.2", b"UV4.2"):
        problems.append("a malformed message: %r" % raw[:80]); continue
    if rows[0] == b"JOE FRED":
        key = "welcome"
    else:
        m = re.fullmatch(rb"([AB]\d+) FRED", rows[0])
        n = re.fullmatch(rb"([AB]\d+) message (\d+) line 1", rows[5])
        if not m or not n or m.group(1) != n.group(1) or rows[6:] != [b"%s message %s line %d" % (n.group(1), n.group(2), j) for j in (2, 3)]:
            problems.append("a torn message: %r" % rows); continue
        key = "%s.%s" % (m.group(1).decode(), n.group(2).decode())
    seen[key] = seen.get(key, 0) + 1
for key, count in seen.items():
    if count != 1: problems.append("%s is there %d times" % (key, count))
missing = [k for k in delivered if k not in seen]
if missing: problems.append("missing: %s" % missing)
extra = [k for k in seen if k != "welcome" and k not in delivered]
if extra: problems.append("not reported delivered: %s" % extra)
for p in problems[:10]: print("---", p)
sys.exit(1 if problems else 0)
PY
echo "senders on both hosts: $(wc -w <<<"$delivered") deliveries checked, $reads reading runs"
check "no lock file left" eval '! on A ls "$M" | grep -q "\.LOK$"'

# --- a holder on host A killed ---------------------------------------------
# FRED reads on host A; a message arrives; at the notice of it the run holds
# FRED's lock, waiting for a key.
printf 'After the holder\r\n' >"$W/after.txt"
# The run on a terminal of host A's (its tmux server runs there).
start_holder() {
    on A tmux -L "$E2E_TMUX" new-session -d -s holder -x 80 -y 25 \
        "cd '$W' && MAIL='$M' ID=fred TERM=xterm-256color '$MAIL_BIN'; echo \"[exit \$?]\"; sleep 30"
    check "holder: reading" tmux_wait holder "Quit"
    message "JIM FRED" "$(stamp)" U "Arrived" "Body" | on A tee -a "$M/FRED" >/dev/null
    set_attr_on A "$M/FRED" $((0x23))   # the new-mail signal
    tmux_keys holder q
    check "holder: at the notice, holding the lock" tmux_wait holder "You have more new messages waiting."
    check "holder: its lock file is there" on A test -e "$M/FRED.LOK"
    HOLDER=$(mail_pid holder)
}
end_holder() {
    kill -9 "$HOLDER" 2>/dev/null
    tmux -L "$E2E_TMUX" kill-session -t holder 2>/dev/null
}
killed() { kill -9 "$HOLDER"; wait_ended "$HOLDER"; }

# Same boot id on both hosts (as two namespaces of one kernel are).
start_holder A
check "holder killed" killed
send_from B ann after.txt FRED
echo "holder killed on host A: host B's send took ${ELAPSED} ms"
check "holder killed on host A: host B's send at once (code $RC)" [ "$RC" -eq 0 ]
check "holder killed on host A: the dead lock taken over" out_has "Locked by fred - Old lock cleared"
end_holder

# Host A's client process killed while its run holds the lock: the servers
# let the lock go with the connection.
start_holder A
kill -9 "${CLIENT[A]}"; wait "${CLIENT[A]}" 2>/dev/null
send_from B ann after.txt FRED
echo "client of host A killed: host B's send took ${ELAPSED} ms"
check "client of host A killed: host B's send at once (code $RC)" [ "$RC" -eq 0 ]
end_holder
on A umount -l "$MNT"
start_host A "${COHERENT[@]}"
check "host A mounted again" mounted_on A

# --- hosts of different boot ids --------------------------------------------
python3 -c 'import uuid; print(uuid.uuid4())' >"$W/boot-B"
on B mount --bind "$W/boot-B" /proc/sys/kernel/random/boot_id
check "host B has a boot id of its own" \
    [ "$(on B cat /proc/sys/kernel/random/boot_id)" != "$(cat /proc/sys/kernel/random/boot_id)" ]
start_holder A
check "holder killed" killed
check "other boot: the lock file names host A's boot" on B grep -qaF "TAG $(cat /proc/sys/kernel/random/boot_id) " "$M/FRED.LOK"
send_from B ann after.txt FRED
echo "holder killed on host A, host B of another boot: its send took ${ELAPSED} ms"
check "other boot: host B takes the dead lock over at once (code $RC)" [ "$RC" -eq 0 ]
check "other boot: the dead lock taken over" out_has "Locked by fred - Old lock cleared"
end_holder

# The same on a local directory, where flock reaches no other host: the
# lock of another boot is judged by its entry, which is fresh.
L=$W/local
mkdir -p "$L"
message "JOE FRED" "$(stamp)" U "Welcome" "First line" >"$L/FRED"
printf '%s  Locked by fred\0TAG %s 4242 %s fred\0' "$(date +%T)" "$(cat /proc/sys/kernel/random/boot_id)" "$(date +%T)" >"$L/FRED.LOK"
OUT=$(cd "$W" && on B env MAIL="$L" ID=ann "$MAIL_BIN" after.txt FRED 2>&1 </dev/null); RC=$?
check "other boot, local directory: the fresh lock stands (code $RC)" [ "$RC" -eq 11 ]
check "other boot, local directory: told" out_has "- mailbox locked."
on B umount /proc/sys/kernel/random/boot_id

# --- one brick's process killed ---------------------------------------------
brick1_pid() { cat "$S"/run/vols/"$VOL"/*brick1.pid 2>/dev/null; }
BRICK1=$(brick1_pid)
check "brick 1's process found" kill -0 "$BRICK1"
kill -9 "$BRICK1" 2>/dev/null
printf 'While a brick is down\r\n' >"$W/down.txt"
for h in A B; do
    send_from "$h" "ann$h" down.txt FRED
    check "brick down: a send from host $h (code $RC)" [ "$RC" -eq 0 ]
    run_on "$h" fred "Q"
    check "brick down: reading on host $h (code $RC)" [ "$RC" -eq 0 ]
done
check "brick down: both messages there" [ "$(on A grep -c "While a brick is down" "$M/FRED")" -eq 2 ]
G volume start "$VOL" force >/dev/null
brick_back() { local pid; pid=$(brick1_pid); [ -n "$pid" ] && [ "$pid" != "$BRICK1" ] && kill -0 "$pid"; }
check "brick back" wait_until brick_back
# The self-heal is asked for, and its count of entries still to heal looked
# at, until the bricks agree.
healed() {
    G volume heal "$VOL" >/dev/null 2>&1
    [ "$(G volume heal "$VOL" info | awk '/Number of entries:/ { n += $NF } END { print n + 0 }')" -eq 0 ] &&
        cmp -s "$S/brick1/mail/FRED" "$S/brick2/mail/FRED"
}
heal_wait() { local i; for i in $(seq 1 60); do healed && return 0; sleep 1; done; return 1; }
check "brick back: healed, the bricks hold the same mailbox" heal_wait
check "brick back: the same attributes" [ "$(attr_of "$S/brick1/mail/FRED")" = "$(attr_of "$S/brick2/mail/FRED")" ]
on B cat "$M/FRED" >"$W/fred.copy"
check "brick back: the mailbox as the hosts see it" cmp "$W/fred.copy" "$S/brick1/mail/FRED"

# --- a mount without the settings --------------------------------------------
start_host C
run_on C fred "" --doctor
check "doctor, default mount: code 1" [ "$RC" -eq 1 ]
check "doctor, default mount: the missing client options" \
    out_has "runs without direct-io-mode=enable, entry-timeout=0, attribute-timeout=0"

finish
