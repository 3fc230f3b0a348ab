#!/usr/bin/env bash
# A full disk, on a small tmpfs mounted in a mount namespace of its own:
# deliveries into a mailbox with room left in its last page (the append
# fails midway) and into one without (it fails at once), a send whose
# sender's copy cannot be kept, a rewrite, a list save and receiving a
# transferred file. The old data stays whole, no fragment and no lock is
# left, an undone append sends no notice and sets no new-mail signal, and
# the exit codes and messages are the documented ones. Filing a message on a
# full disk takes back the part it wrote and the run goes on; with no free
# inode, a lock file that cannot be made is named at once, not taken for a
# lock held by someone else, one left standing by a run that ended is still
# taken over, and a receive says why it can make no file.
if [ -z "${DISKFULL_NAMESPACE:-}" ]; then
    if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: this machine allows no mount namespace, so no small file system can be mounted"
        exit 0
    fi
    DISKFULL_NAMESPACE=1 exec unshare --mount --propagation private bash "$0"
fi
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

FS="$E2E_WORK/fs"
mkdir -p "$FS"
if ! mount -t tmpfs -o size=512k,mode=755 tmpfs "$FS" 2>/dev/null; then
    echo "skipped: mounting a tmpfs is not allowed here"
    exit 0
fi
trap 'umount "$FS" 2>/dev/null; e2e_cleanup' EXIT
E2E_MAIL="$FS/mail"
M="$E2E_MAIL"
W="$E2E_WORK"
mkdir -p "$M" "$FS/recv"
if ! python3 -c 'import os,sys; os.setxattr(sys.argv[1], "user.test", b"1")' "$M" 2>/dev/null; then
    echo "skipped: this kernel's tmpfs keeps no user extended attributes"
    exit 0
fi
PAGE=$(getconf PAGESIZE)
TODAY=$(stamp)

# Fills the file system up to its last page; free N gives N pages back.
fill() { rm -f "$FS/filler"; cat /dev/zero >"$FS/filler" 2>/dev/null; true; }
free() { truncate -s "-$(($1 * PAGE))" "$FS/filler"; }
unfill() { rm -f "$FS/filler"; }
# A mailbox of exactly SIZE bytes, one message: sized_box NAME SIZE
sized_box() {
    python3 - "$M/$1" "$2" "$TODAY" <<'PY'
import sys
path, size, date = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
head = b"ANN X\r\n%s\r\n\r\nV4.2\r\nOld\r\n" % date
tail = b"\f\r\n"
body = b""
while len(head) + len(body) + len(tail) + 82 <= size:
    body += b"o" * 78 + b"\r\n"
body += b"o" * (size - len(head) - len(body) - len(tail) - 2) + b"\r\n"
open(path, "wb").write(head + body + tail)
PY
    set_attr "$M/$1" 3
}
note() {   # note NAME LINES: a text file of LINES lines of 60 characters
    local k
    for k in $(seq 1 "$2"); do printf '%-60s\n' "$1 line $k"; done >"$W/$1.txt"
}
left_behind() { ls -A "$M" "$FS/recv" | grep -E '\.(LOK|LKN|NEW)$|\$\$\$$|\.TMP$'; }
same_as() { cmp -s "$1" "$2" || { echo "--- $1 changed:"; cat -A "$1" | head -5; return 1; }; }

for box in BOB FRED; do : >"$M/$box"; set_attr "$M/$box" 3; done
# ANN's last page has 96 bytes free: the append fails midway. JOE's last
# page is full: it fails at once.
sized_box ANN $((PAGE - 96))
sized_box JOE $((2 * PAGE))
cp "$M/ANN" "$W/ann.before"
cp "$M/JOE" "$W/joe.before"
note big 23

# --- deliveries that cannot be finished --------------------------------------
fill
run_headless bob "" big.txt ANN JOE
check "full: code 11" [ "$RC" -eq 11 ]
check "full: the sender's copy not kept either" out_has "did not reach every addressee, and the sender's copy could not be kept."
check "full, room in the last page: told" out_has "ANN - unable to finish writing to mailbox."
check "full, no room at all: told" out_has "JOE - unable to finish writing to mailbox."
check "full, room in the last page: no fragment" same_as "$M/ANN" "$W/ann.before"
check "full, no room at all: unchanged" same_as "$M/JOE" "$W/joe.before"
check "full: no new-mail signal for ANN" attrs_are "$M/ANN" 3
check "full: no new-mail signal for JOE" attrs_are "$M/JOE" 3
check "full: nothing left behind" eval '! left_behind'
unfill

# Room again: the next delivery arrives whole, once, and nothing of the
# failed one comes with it.
note next 3
run_headless bob "" next.txt ANN JOE
check "room again: code 0" [ "$RC" -eq 0 ]
for box in ANN JOE; do
    check "room again: $box holds the old message and the new one" \
        eval '[ "$(summary "$M/$box" | cut -d"|" -f5 | paste -sd,)" = "Old," ]'
    check "room again: $box has no part of the failed one" eval '! grep -q "big line" "$M/$box"'
    check "room again: $box signalled" attrs_are "$M/$box" $((0x23))
done

# --- every addressee served, the sender's copy not kept: code 12 ---------
sized_box CAROL 200
: >"$M/BOB"; set_attr "$M/BOB" 3
note small 2
fill
run_headless bob "" small.txt CAROL
check "copy not kept: code 12" [ "$RC" -eq 12 ]
check "copy not kept: message" out_has "Error 12: The message reached every addressee, but the sender's copy could not be kept."
check "copy not kept: CAROL got it" eval '[ "$(grep -c "small line" "$M/CAROL")" -eq 2 ]'
check "copy not kept: BOB's mailbox unchanged" [ ! -s "$M/BOB" ]
check "copy not kept: nothing left behind" eval '! left_behind'
unfill

# --- a rewrite -----------------------------------------------------------------
{
    message "ANN FRED" "$TODAY" U "One" "First"
    message "ANN FRED" "$TODAY" U "Two" "Second"
} >"$M/FRED"
set_attr "$M/FRED" $((0x23))
cp "$M/FRED" "$W/fred.before"
fill
run_headless fred "D"
check "rewrite: code 9" [ "$RC" -eq 9 ]
check "rewrite: message" out_has "Error 9: Unable to finish writing to mailbox."
check "rewrite: the old mailbox whole" same_as "$M/FRED" "$W/fred.before"
check "rewrite: no lock and no rewrite file left" eval '! left_behind'
unfill
run_headless fred "D"
check "rewrite, room again: code 0" [ "$RC" -eq 0 ]
check "rewrite, room again: the deletion saved" subjects_are "$M/FRED" Two

# --- a list save -----------------------------------------------------------------
printf 'ann bob\r\n' >"$M/\$TEAM"
fill
run_headless bob '$team\r\x19joe\x1bQ'
check "list save: the old list whole" same_bytes "$M/\$TEAM" < <(printf 'ann bob\r\n')
check "list save: no lock and no temporary file left" eval '! left_behind'
unfill

# --- receiving a transferred file ----------------------------------------------------
head -c 9000 /dev/urandom >"$M/0BADC0DE.TMF"
set_attr "$M/0BADC0DE.TMF" 6
message "JOE ANN" "$TODAY" TU "File" "0BADC0DE.TMF data.txt" "Take this" >"$M/ANN"
printf 'ANN keeps this\n' >"$FS/recv/data.txt"
fill
OUT=$(cd "$FS/recv" && printf '\rQ' | MAIL="$M" ID=ann "$MAIL_BIN" 2>&1)
check "receive: the target kept as it was" same_bytes "$FS/recv/data.txt" < <(printf 'ANN keeps this\n')
check "receive: nothing left behind" eval '! left_behind'
check "receive: the transfer copy kept" [ "$(wc -c <"$M/0BADC0DE.TMF")" -eq 9000 ]
unfill

# --- File on a full disk ------------------------------------------------------
# The file to file into lies on a second small tmpfs; its last page has 96
# bytes free, so the append of the printout stops part-way. What it wrote
# is taken back, the user is told why, and the run goes on to its normal end.
FILES="$W/files"
mkdir -p "$FILES"
mount -t tmpfs -o size=64k,mode=755 tmpfs "$FILES"
trap 'umount "$FILES" 2>/dev/null; umount "$FS" 2>/dev/null; e2e_cleanup' EXIT
head -c $((PAGE - 96)) /dev/zero | tr '\0' 'n' >"$FILES/notes.txt"
cp "$FILES/notes.txt" "$W/notes.before"
message "JOE ANN" "$TODAY" U "Filed" "Keep this in my notes" >"$M/ANN"
set_attr "$M/ANN" $((0x23))
cat /dev/zero >"$FILES/filler" 2>/dev/null
run_headless ann 'Ffiles/notes.txt\r\x19\rQ'
check "file, full disk: a normal end (code $RC)" [ "$RC" -eq 0 ]
check "file, full disk: told, with the cause" out_has "Not filed: No space left on device.  The file is as it was."
check "file, full disk: no part of the printout left" same_as "$FILES/notes.txt" "$W/notes.before"
check "file, full disk: the mailbox saved as read" eval 'summary "$M/ANN" | grep -q "^JOE|ANN|||Filed|"'
rm -f "$FILES/filler"
run_headless ann 'Ffiles/notes.txt\rQ'
check "file, room again: code 0" [ "$RC" -eq 0 ]
check "file, room again: the printout follows the old text" \
    eval '[ "$(head -c $((PAGE - 96)) "$FILES/notes.txt" | cmp - "$W/notes.before" && grep -c "Keep this in my notes" "$FILES/notes.txt")" = 1 ]'

# --- no free inode --------------------------------------------------------------
# A mail directory whose file system has no inode left: no lock file can be
# made, which no waiting mends. The owner's run and a send (at the sender's
# own mailbox, before any delivery) end at once with code 1 and the cause.
umount "$FILES"
mount -t tmpfs -o size=1m,nr_inodes=32,mode=755 tmpfs "$FILES"
M2="$FILES/mail"
mkdir "$M2"
for box in ANN BOB; do : >"$M2/$box"; set_attr "$M2/$box" 3; done
k=0
while : 2>/dev/null >"$FILES/inode$k"; do k=$((k + 1)); done 2>/dev/null
check "no inode: the file system is full of inodes" eval '! : 2>/dev/null >"$FILES/one-more"'
OUT=$(cd "$W" && printf 'Q' | MAIL="$M2" ID=bob "$MAIL_BIN" 2>&1); RC=$?
check "no inode, own run: code 1 (rc $RC)" [ "$RC" -eq 1 ]
check "no inode, own run: the cause" out_has "Unable to open mailbox file $M2/BOB (cannot create files in $M2: No space left on device)"
check "no inode, own run: not called locked" out_lacks "mailbox is locked"
note inode 2
OUT=$(cd "$W" && MAIL="$M2" ID=ann "$MAIL_BIN" inode.txt BOB </dev/null 2>&1); RC=$?
check "no inode, send: code 1 before any delivery (rc $RC)" [ "$RC" -eq 1 ]
check "no inode, send: the cause" out_has "Unable to open mailbox file $M2/ANN (cannot create files in $M2: No space left on device)"
check "no inode: BOB's mailbox untouched" [ ! -s "$M2/BOB" ]
check "no inode: no lock left" eval '! ls -A "$M2" | grep -q "\.LOK$"'

# A receive into a directory whose file system has no inode left names why
# no file can be made there, and the reader may name another place.
head -c 900 /dev/urandom >"$M/0BADC0DF.TMF"
set_attr "$M/0BADC0DF.TMF" 6
message "JOE ANN" "$TODAY" TU "File" "0BADC0DF.TMF data.txt" "Take this" >"$M/ANN"
set_attr "$M/ANN" $((0x23))
OUT=$(cd "$FILES" && printf '\r\x1b\x1bQ' | MAIL="$M" ID=ann "$MAIL_BIN" 2>&1)
check "no inode, receive: the cause" out_has "data.txt - error opening file. (No space left on device)"
check "no inode, receive: nothing made" [ ! -e "$FILES/data.txt" ]
check "no inode, receive: the transfer copy kept" [ "$(wc -c <"$M/0BADC0DF.TMF")" -eq 900 ]
# Lock files left by runs that ended half-way stand there already: taking
# one over needs no new inode, so the send takes both and is delivered.
rm -f "$FILES/inode0" "$FILES/inode1"
for box in ANN BOB; do printf 'left by a run that ended half-way: no lock entry\n' >"$M2/$box.LOK"; done
check "no inode, stale locks: the file system is full of inodes again" eval '! : 2>/dev/null >"$FILES/one-more"'
OUT=$(cd "$W" && MAIL="$M2" ID=ann "$MAIL_BIN" inode.txt BOB </dev/null 2>&1); RC=$?
check "no inode, stale locks: the send is delivered (rc $RC)" [ "$RC" -eq 0 ]
check "no inode, stale locks: BOB has the message" eval '[ "$(grep -c "inode line" "$M2/BOB")" -eq 2 ]'
check "no inode, stale locks: no lock left" eval '! ls -A "$M2" | grep -q "\.LOK$"'

finish
