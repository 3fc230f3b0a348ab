#!/usr/bin/env bash
# dirmail --doctor: one broken mail directory per finding, each provoked
# once and run as a real user where permissions matter, and one healthy
# directory, which gets exit 0. The doctor changes nothing it examines.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/users.sh"
. "$E2E_LIB/mailbox.sh"

e2e_can_make_users || finish
e2e_users ann
e2e_outsider zed
chmod 755 "$E2E_WORK"
D="$E2E_WORK/box"
G=$e2e_group
ANN=$(user_name ann)

# A healthy directory, with what an ordinary day leaves in it: a mailbox, a
# list, a lock file held by a live run, a fresh leftover of a rewrite, and
# an old transfer copy that a message still offers.
healthy() {
    rm -rf "$D"
    mkdir "$D" && chgrp "$G" "$D" && chmod 2770 "$D"
    as_user ann sh -c "
        umask 002
        printf 'ANN\r\n' >'$D/\$STAFF'
        : >'$D/ANN.NEW'
        : >'$D/0000BEEF.TMF'
        touch -d '3 days ago' '$D/0000BEEF.TMF'"
    # A message that offers the transfer copy: its transfer line follows the subject.
    printf 'BOB ANN\r\n%s\r\n\r\nTUV4.2\r\nA file\r\n0000BEEF.TMF REPORT.TXT\r\nbody\r\n\f\r\n' "$(stamp)" >"$E2E_WORK/msg"
    as_user ann sh -c "umask 002; cat '$E2E_WORK/msg' >'$D/ANN'"
}

# doctor AS-USER [ENV...]: runs it; output in OUT, status in RC.
# DOCTOR_SWITCHES holds words that follow --doctor (--fix).
doctor() {
    local who=$1; shift
    # shellcheck disable=SC2086  # the switches' words
    OUT=$(as_user "$who" env "MAIL=$D" "$@" "$MAIL_BIN" --doctor ${DOCTOR_SWITCHES:-} 2>&1)
    RC=$?
}
finds() {   # finds TEXT: the output holds TEXT, and the run said so with 1
    [ "$RC" -eq 1 ] && grep -qF -- "$1" <<<"$OUT" && return 0
    echo "--- (exit $RC) expected [$1] in:"; echo "$OUT"; return 1
}
fixed_by() {   # fixed_by TEXT FIX: the line after the finding with TEXT holds FIX
    grep -A1 -F -- "$1" <<<"$OUT" | sed -n 2p | grep -qF -- "$2" && return 0
    echo "--- expected [$2] after [$1] in:"; echo "$OUT"; return 1
}

# What the doctor could change: names, modes, groups, times, attributes.
# A script of its own, so a mount namespace can run it too.
cat >"$E2E_WORK/snapshot.py" <<'PY'
import os, sys
d = sys.argv[1]
if not os.path.isdir(d):
    print(os.path.exists(d)); sys.exit()
st = os.stat(d)
print(".", oct(st.st_mode), st.st_gid)   # its time changes with the scratch file
for name in sorted(os.listdir(d)):
    p = os.path.join(d, name); st = os.lstat(p)
    try: x = os.getxattr(p, "user.DOSATTRIB", follow_symlinks=False)
    except OSError: x = None
    print(name, oct(st.st_mode), st.st_gid, st.st_mtime_ns, st.st_size, x)
PY
snapshot() { python3 "$E2E_WORK/snapshot.py" "$D"; }

# --- healthy ------------------------------------------------------------------
healthy
python3 -c 'import fcntl, sys, time; f = open(sys.argv[1], "a"); fcntl.flock(f, fcntl.LOCK_EX); time.sleep(30)' \
    "$D/ANN.LOK" >/dev/null 2>&1 &
holder=$!
wait_until eval "! flock -n \"\$D/ANN.LOK\" true"
chgrp "$G" "$D/ANN.LOK"; chmod 664 "$D/ANN.LOK"
BEFORE=$(snapshot)
doctor ann
check "healthy: exit 0" [ "$RC" -eq 0 ]
check "healthy: says so" grep -qF "No problems found in the mail directory $D/" <<<"$OUT"
check "healthy: nothing changed, no scratch file left" [ "$(snapshot)" = "$BEFORE" ]
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null

# --- printing on this host: told, never counted ------------------------------------
# A host that cannot print is no fault of the directory: the program files
# such messages in Print's place, and the doctor says so.
mkdir -p "$E2E_WORK/lprbin" "$E2E_WORK/nolpr" "$E2E_WORK/printed"
cp "$(dirname "${BASH_SOURCE[0]}")/lpr/lpr" "$(dirname "${BASH_SOURCE[0]}")/lpr/lpstat" "$E2E_WORK/lprbin/"
chmod 755 "$E2E_WORK/lprbin" "$E2E_WORK/lprbin/"*
chmod 777 "$E2E_WORK/printed"
SPOOLER=("PATH=$E2E_WORK/lprbin:/usr/bin:/bin" "LPR_RECORD=$E2E_WORK/printed/jobs")
printing_cases=(
    "no destination|${SPOOLER[*]} LPSTAT_NONE=1|Note: printing is not possible on this host (no print destination), so filing"
    "no lpr|PATH=$E2E_WORK/nolpr|Note: printing is not possible on this host (no lpr), so filing"
    "a destination|${SPOOLER[*]}|"
)
healthy
for row in "${printing_cases[@]}"; do
    IFS='|' read -r what env_words note <<<"$row"
    # shellcheck disable=SC2086  # the variables' words
    doctor ann $env_words
    check "printing, $what: the healthy directory still ends with 0" [ "$RC" -eq 0 ]
    if [ -n "$note" ]; then
        check "printing, $what: noted" grep -qF -- "$note" <<<"$OUT"
        check "printing, $what: with the way to print" grep -q "^    to print: " <<<"$OUT"
    else
        check "printing, $what: nothing said" eval '! grep -q "printing" <<<"$OUT"'
    fi
done

# --- one finding each -----------------------------------------------------------
# case: SETUP (shell, run as root after healthy), USER, EXTRA ENV, the
# finding's text, the fix's text.
cases=(
    "rm -rf $D|ann||The mail directory $D does not exist.|fix: mkdir $D"
    "rm -rf $D; : >$D|ann||MAIL names $D, which is not a directory.|fix: export DIRMAIL="
    "chgrp root $D|ann||belongs to the group root|fix: chgrp mail-users $D"
    "chmod 2750 $D|ann||The group $G cannot read, write and search $D/ (mode 2750).|fix: chmod g+rwx $D"
    "chmod g-s $D|ann||$D/ lacks the set-group-ID bit|fix: chmod g+s $D"
    "chmod 3770 $D|ann||$D/ has the sticky bit|fix: chmod -t $D"
    ":|zed||You ($(user_name zed)) are not in the group $G of $D/.|fix: usermod -aG $G $(user_name zed)"
    ":|ann|UMASK=022|Your umask 0022 takes group read or write|fix: umask 002"
    "chmod 640 $D/ANN|ann||The mailbox $D/ANN cannot be read and written by its group.|fix: chmod g+rw $D/ANN"
    "chgrp $(id -gn "$(user_name zed)") $D/ANN|ann||The mailbox $D/ANN belongs to the group $(user_name zed), not to $G.|fix: chgrp $G $D/ANN"
    "chmod 644 $D/\\\$STAFF|ann||The distribution list $D/\$STAFF cannot be read and written by its group.|fix: chmod g+rw '$D/\$STAFF'"
    "printf 'x' >$D/ANN.LOK; chgrp $G $D/ANN.LOK; chmod 664 $D/ANN.LOK|ann||The lock file $D/ANN.LOK was left by a run that has ended.|fix: rm $D/ANN.LOK"
    "touch -d '2 days ago' $D/ANN.NEW|ann||$D/ANN.NEW is left over from a run that ended half-way.|fix: rm $D/ANN.NEW"
    ": >$D/1234ABCD.TMF; touch -d '2 days ago' $D/1234ABCD.TMF|ann||The transfer copy $D/1234ABCD.TMF is offered by no message any more.|fix: rm $D/1234ABCD.TMF"
)
for row in "${cases[@]}"; do
    IFS='|' read -r setup who env problem fix <<<"$row"
    healthy
    eval "$setup"
    BEFORE=$(snapshot 2>/dev/null)
    if [ "$env" = UMASK=022 ]; then
        OUT=$(as_user "$who" sh -c "umask 022; MAIL='$D' exec '$MAIL_BIN' --doctor" 2>&1); RC=$?
    else
        doctor "$who"
    fi
    check "finding: $problem" finds "$problem"
    check "fix: $problem" fixed_by "$problem" "$fix"
    check "changed nothing: $problem" [ "$(snapshot 2>/dev/null)" = "$BEFORE" ]
done

# A fresh transfer copy that no message offers may still be on its way.
healthy
: >"$D/1234ABCD.TMF"
doctor ann
check "a fresh unoffered transfer copy is no finding" [ "$RC" -eq 0 ]

# --- --fix: forgotten transfer copies go, nothing else --------------------------
# An old copy no message offers goes; the old copy that ANN's message offers
# stays, and so does one offered by a message behind a Ctrl-Z in the middle
# of a mailbox, and a fresh one that may still be on its way.
fix_setup() {
    healthy
    as_user ann sh -c "umask 002
        : >'$D/1234ABCD.TMF'; touch -d '2 days ago' '$D/1234ABCD.TMF'
        : >'$D/0000CAFE.TMF'; touch -d '2 days ago' '$D/0000CAFE.TMF'
        : >'$D/00000FEE.TMF'"
    { message "BOB ANN" "$(stamp)" "" "before"; printf '\x1a'
      printf 'JIM BOB\r\n%s\r\n\r\nTUV4.2\r\nA file\r\n0000CAFE.TMF NOTES.TXT\r\nbody\r\n\f\r\n' "$(stamp)"; } >"$E2E_WORK/bob"
    as_user ann sh -c "umask 002; cat '$E2E_WORK/bob' >'$D/BOB'"
}
fix_setup
doctor ann
check "doctor without --fix: reports the forgotten copy" finds "The transfer copy $D/1234ABCD.TMF is offered by no message any more."
check "doctor without --fix: removes nothing" [ -e "$D/1234ABCD.TMF" ]
check "doctor: a copy offered behind a Ctrl-Z is no finding" eval "! grep -qF 0000CAFE <<<\"\$OUT\""
BEFORE=$(snapshot | grep -v 1234ABCD)
DOCTOR_SWITCHES=--fix doctor ann
check "--fix: exit 0 once the copy is gone" [ "$RC" -eq 0 ]
check "--fix: says what it removed" fixed_by "The transfer copy $D/1234ABCD.TMF is offered" "fixed: rm $D/1234ABCD.TMF"
check "--fix: the forgotten copy is gone" [ ! -e "$D/1234ABCD.TMF" ]
check "--fix: everything else is as it was" [ "$(snapshot)" = "$BEFORE" ]
# A mailbox that cannot be read whole might offer the copy: nothing goes.
fix_setup
chmod 600 "$D/BOB"; chown root "$D/BOB"
DOCTOR_SWITCHES=--fix doctor ann
check "--fix with an unreadable mailbox: the copy stays" [ -e "$D/1234ABCD.TMF" ]
check "--fix with an unreadable mailbox: the mailbox is the finding" finds "The mailbox $D/BOB cannot be read and written by its group."
check "--fix without --doctor is an invalid switch" eval "MAIL='$D' ID=ann '$MAIL_BIN' --fix >/dev/null 2>&1; [ \$? -eq 7 ]"

# --- a transfer send killed while it copies ------------------------------------
# BOB's copy stays, offered by no message; once it is a day old --fix
# removes it, and the copy ANN's message offers stays.
healthy
as_user ann sh -c "umask 002; : >'$D/BOB'"
ANN_BEFORE=$(cat "$D/ANN")
truncate -s 2G "$E2E_WORK/huge.bin"
printf 's\x19ann\rBig\rt\rhuge.bin\rsee the file\x1bq' >"$E2E_WORK/keys"
as_user ann sh -c "cd '$E2E_WORK' && MAIL='$D' ID=bob exec '$MAIL_BIN' <keys >/dev/null 2>&1" &
shell=$!
new_copies() { ls "$D" | grep -E '^[0-9A-F]{8}\.TMF$' | grep -vx 0000BEEF.TMF; }
copy_growing() { local c; c=$(new_copies) && [ -s "$D/$c" ]; }
wait_until copy_growing
check "killed transfer send: it was copying" copy_growing
# The program is the one child of the shell running as_user (it execs).
sender=$(pgrep -P "$shell")
kill -9 "$sender" 2>/dev/null; wait "$shell" 2>/dev/null
rm -f "$E2E_WORK/huge.bin"
ORPHAN=$D/$(new_copies)
check "killed transfer send: ANN got nothing" [ "$(cat "$D/ANN")" = "$ANN_BEFORE" ]
touch -d '2 days ago' "$ORPHAN"
doctor ann
check "killed transfer send: the doctor reports the copy" finds "The transfer copy $ORPHAN is offered by no message any more."
DOCTOR_SWITCHES=--fix doctor ann
check "killed transfer send: --fix ends with 0" [ "$RC" -eq 0 ]
check "killed transfer send: --fix removed the copy" [ ! -e "$ORPHAN" ]
check "killed transfer send: the offered copy stays" [ -e "$D/0000BEEF.TMF" ]

# --- file systems that lack what the directory needs ------------------------------
# Each mounts on the healthy directory in a mount namespace of its own (and
# an IPC one, whose message queues nothing else sees); there the doctor runs
# as ann, between two snapshots. mqueue, the kernel's own file system of
# message queues, renames over no file and links none; the kernel may lack
# vfat.
ANN_UID=$(id -u "$ANN"); GID=$(getent group "$G" | cut -d: -f3)
OURS="chgrp $G $D && chmod 2770 $D"
RO="mount --bind $D $D && mount -o remount,bind,ro $D"
RAMFS="mount -t ramfs none $D && $OURS"
MQUEUE="mount -t mqueue none $D && $OURS"
FAT="$E2E_WORK/fat.img"
FAT_OPTIONS="loop,uid=$ANN_UID,gid=$GID,umask=007"
VFAT="rm -f $FAT && mkfs.vfat -C $FAT 1024 >/dev/null && mount -o $FAT_OPTIONS $FAT $D"
# case: what is mounted, its mount commands, the finding's text, the fix's text.
mounts=(
    "read-only bind mount|$RO|No file can be created in $D/ (Read-only file system)|fix: put right the findings above, then run dirmail --doctor again"
    "ramfs|$RAMFS|keeps no user extended attributes|fix: mount -o remount,user_xattr \"\$(findmnt -no TARGET -T $D)\""
    "mqueue|$MQUEUE|cannot rename a file over another, as every rewrite does.|fix: put the mail directory on a local file system that can"
    "mqueue|$MQUEUE|keeps no hard links, which lock files are made with.|fix: put the mail directory on a local file system that can"
    "vfat image|$VFAT|keeps no hard links, which lock files are made with.|fix: put the mail directory on a local file system that can"
    "vfat image|$VFAT|keeps no user extended attributes|fix: mount -o remount,user_xattr"
)
why=$(unshare --mount --ipc true 2>&1) || { echo "skipped: no mount namespace can be made here ($why)"; mounts=(); }
refused=
for row in "${mounts[@]}"; do
    IFS='|' read -r what setup problem fix <<<"$row"
    [[ $refused == *"|$what|"* ]] && continue
    healthy
    OUT=$(unshare --mount --ipc sh -c '
        why=$(eval "$1" 2>&1) || { echo "$why"; exit 99; }
        python3 "$2" "$3" >"$2.before"
        umask 002
        setpriv --reuid="$4" --regid="$5" --init-groups env MAIL="$3" "$6" --doctor 2>&1; rc=$?
        python3 "$2" "$3" >"$2.after"
        exit $rc' sh "$setup" "$E2E_WORK/snapshot.py" "$D" "$ANN" "$G" "$MAIL_BIN"); RC=$?
    if [ "$RC" -eq 99 ]; then   # said once for each kind, with the first line of why
        echo "skipped: no $what can be mounted here (${OUT%%$'\n'*})"
        refused+="|$what|"; continue
    fi
    check "$what: $problem" finds "$problem"
    check "$what fix: $problem" fixed_by "$problem" "$fix"
    check "$what changed nothing: $problem" cmp -s "$E2E_WORK/snapshot.py.before" "$E2E_WORK/snapshot.py.after"
done

# Without MAIL: code 3 like any start, and no finding.
OUT=$(env -u MAIL "$MAIL_BIN" --doctor 2>&1); RC=$?
check "no MAIL: code 3" [ "$RC" -eq 3 ]
check "no MAIL: the start's message" grep -qF "Error 3: No MAIL variable specified.  Unable to continue" <<<"$OUT"

finish
