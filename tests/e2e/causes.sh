#!/usr/bin/env bash
# Every failure said in the system's own words and with its true cause: a
# mailbox that is a link, a directory or a FIFO; a User ID that no address
# can name; addressees beyond the table's 300; files to send or transfer
# that are directories or that the user may not read; a distribution list
# that is locked; a lock file that nobody holds but the user may not write.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
W=$E2E_WORK
BOX="$M/FRED"

# Headless runs with standard output and standard error apart:
# run_split USER KEYS [ARGS...] gives $STDOUT, $STDERR and $RC.
run_split() {
    local user=$1 keys=$2; shift 2
    STDOUT=$(cd "$W" && printf '%b' "$keys" | MAIL="$M" ID="$user" $AS_USER "$MAIL_BIN" "$@" 2>"$W/stderr")
    RC=$?
    STDERR=$(cat "$W/stderr")
}
has() {   # has TEXT-VARIABLE-VALUE TEXT
    grep -qF -- "$2" <<<"$1" && return 0
    echo "--- [$2] not in:"; printf '%s\n' "$1"
    return 1
}
lacks() { ! grep -qF -- "$2" <<<"$1" || { echo "--- [$2] in:"; printf '%s\n' "$1"; return 1; }; }
AS_USER=
printf 'Hello\n' >"$W/note.txt"

# --- a mailbox that is no regular file ----------------------------------------
# --check looks at the name itself: a link (to a mailbox with new mail, or
# to nothing), a directory or a FIFO is never "no new mail" (1), nor the
# answer of what a link points to.
message "ANN FRED" "09:00 - Monday, 21 Dec 26" U "Hello" "Line" >"$W/elsewhere"
set_attr "$W/elsewhere" $((0x23))
while IFS='|' read -r kind make code words; do
    rm -rf "$BOX"
    eval "$make" 2>/dev/null || { echo "skipped: --check, $kind (cannot be made here)"; continue; }
    run_split fred "" --check
    check "--check, $kind: code $code" [ "$RC" -eq "$code" ]
    [ -n "$words" ] && check "--check, $kind: the cause" has "$STDERR" "$words"
    check "--check, $kind: still there as it was" eval '[ -L "$BOX" ] || [ -e "$BOX" ] || [ "$kind" = missing ]'
done <<EOF
link to a mailbox with new mail|ln -s "$W/elsewhere" "$BOX"|74|Is a symbolic link
link to nothing|ln -s "$W/nowhere" "$BOX"|74|Is a symbolic link
directory|mkdir "$BOX"|74|Is a directory
FIFO|mkfifo "$BOX"|74|Is a FIFO
device|mknod "$BOX" c 1 3|74|Is a device
missing|:|1|
mailbox with new mail|cp "$W/elsewhere" "$BOX" && set_attr "$BOX" $((0x23))|0|
EOF

# A normal run names the same causes, with the code of a mailbox that
# cannot be opened; a FIFO is neither read (it would block) nor a directory.
while IFS='|' read -r kind make words; do
    rm -rf "$BOX"
    eval "$make" 2>/dev/null || { echo "skipped: run, $kind (cannot be made here)"; continue; }
    run_split fred "q"
    check "run, $kind: code 1" [ "$RC" -eq 1 ]
    check "run, $kind: the cause" has "$STDERR" "Error 1: Unable to open mailbox file $BOX (pass 1, code $words"
done <<EOF
FIFO|mkfifo "$BOX"|5: Is a FIFO)
device|mknod "$BOX" c 1 3|5: Is a device)
link|ln -s "$W/elsewhere" "$BOX"|5: Is a symbolic link)
directory|mkdir "$BOX"|2: Is a directory)
EOF
rm -rf "$BOX"

# --- User IDs no address can name ---------------------------------------------
for id in '*' '?' 'a*' 'é'; do
    run_split "$id" "q"
    check "ID $id: code 2" [ "$RC" -eq 2 ]
    check "ID $id: why" has "$STDERR" "Error 2: The User ID"
    check "ID $id: no mailbox made" [ -z "$(ls -A "$M")" ]
done
# Brackets are no wildcard here: such a mailbox is reached by its name.
run_split 'a[b]' "q"
check "ID a[b]: accepted" [ "$RC" -eq 0 ]
run_split fred "" --quiet note.txt 'A[B]'
check "ID a[b]: reached by its name" [ "$RC" -eq 0 ]
check "ID a[b]: got the message" eval '[ "$(message_count "$M/A[B]")" -eq 1 ]'
rm -f "$M"/*

# --- more addressees than the table holds -------------------------------------
# 302 mailboxes besides FRED's: 300 are served, the 2 left out are named on
# standard error with their count, also under --quiet, and the code says
# not everyone got it.
for i in $(seq 1 302); do : >"$M/$(printf 'U%03d' "$i")"; done
run_split fred "" --quiet note.txt '*'
check "302 addressees: code 11" [ "$RC" -eq 11 ]
check "302 addressees: quiet standard output" [ -z "$STDOUT" ]
check "302 addressees: the ones left out named" \
    eval '[ "$(grep -c " exceeds maximum 300 addressees." <<<"$STDERR")" -eq 2 ]'
check "302 addressees: their count" has "$STDERR" "2 addressees were left out: a message goes to at most 300 addressees."
check "302 addressees: 300 served" \
    eval '[ "$(for f in "$M"/U*; do message_count "$f"; done | grep -c 1)" -eq 300 ]'
rm -f "$M"/*

# --- files to send that are no file, or may not be read -----------------------
mkdir "$W/folder"
: >"$M/JOE"
run_split fred "" --quiet folder JOE
check "send of a directory: code 4" [ "$RC" -eq 4 ]
check "send of a directory: the cause" has "$STDERR" "Error 4: folder cannot be read (Is a directory)"
run_split fred "" --quiet missing.txt JOE
check "send of a missing file: the usual words" has "$STDERR" "Error 4: missing.txt does not exist, or is empty"
# The transfer dialog: a directory is no file to transfer.
run_split fred 's\x19JOE\rx\rt\r\x19'"$W"'/folder\r\x19\r'
check "transfer of a directory: the cause" has "$STDERR" "$W/folder - not a regular file. (Is a directory)"
check "transfer of a directory: not 'does not exist'" lacks "$STDERR" "folder does not exist."
# Reading the message in from a directory: the dialog's words, then why.
run_split fred 's\x19JOE\rx\rf\r\x19'"$W"'/folder\r\x19\r'
check "read-in of a directory: the cause" has "$STDERR" "$W/folder is not available, or is empty. (Is a directory)"

# --- a distribution list that is locked ---------------------------------------
# Its members are not served: the list is named on standard error and the
# send ends with 11, not with 5 ("Addressees cannot be found").
: >"$M/ANN"
printf 'ANN\r\nBOB\r\n' >"$M/\$STAFF"
hold_live_lock "$M/\$STAFF"
run_split fred "" --quiet note.txt '$STAFF'
check "locked list alone: code 11" [ "$RC" -eq 11 ]
check "locked list alone: named" has "$STDERR" "- distribution list \$STAFF is locked: its addressees do not get the message."
check "locked list alone: nobody" has "$STDERR" "The message reached nobody: the distribution list \$STAFF could not be read."
run_split fred "" --quiet note.txt '$STAFF' JOE
check "locked list and JOE: code 11" [ "$RC" -eq 11 ]
check "locked list and JOE: named" has "$STDERR" "- distribution list \$STAFF is locked"
check "locked list and JOE: JOE served" eval '[ "$(message_count "$M/JOE")" -eq 1 ]'
check "locked list and JOE: ANN not" eval '[ "$(message_count "$M/ANN")" -eq 0 ]'
release_live_lock "$M/\$STAFF"
rm -f "$M"/*

# --- as a user without root's rights ------------------------------------------
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null; then
    echo "skipped: the permission cases need root (useradd, setpriv)"
    finish
fi
TU="causes$$"
useradd -M -U -s /bin/sh "$TU" || { echo "skipped: useradd $TU failed"; finish; }
trap 'userdel -f "$TU" 2>/dev/null; groupdel "$TU" 2>/dev/null; e2e_cleanup' EXIT
AS_USER="setpriv --reuid=$TU --regid=$TU --init-groups"
chmod 755 "$W"
chmod 777 "$M"
printf 'secret\n' >"$W/secret.txt"
chmod 000 "$W/secret.txt"
: >"$M/JOE"; chmod 666 "$M/JOE"

run_split fred "" --quiet secret.txt JOE
check "send of an unreadable file: code 4" [ "$RC" -eq 4 ]
check "send of an unreadable file: the cause" has "$STDERR" "Error 4: secret.txt cannot be read (Permission denied)"
# Not "is already in use": nobody uses it; the user may not read it.
run_split fred 's\x19JOE\rx\rt\r\x19'"$W"'/secret.txt\r\x19\r'
check "transfer of an unreadable file: the cause" has "$STDERR" "$W/secret.txt cannot be opened. (Permission denied)"
check "transfer of an unreadable file: not 'in use'" lacks "$STDERR" "is already in use"

# A lock file left by a run that has ended, made without group write: it
# cannot be taken over, and the sender learns why.
printf '10:00:00  Locked by ANN\0' >"$M/JOE.LOK"
chmod 644 "$M/JOE.LOK"
run_split fred "" --quiet note.txt JOE
check "unwritable dead lock: code 11" [ "$RC" -eq 11 ]
check "unwritable dead lock: the cause" \
    has "$STDERR" "- mailbox locked. (cannot take over the lock file $M/JOE.LOK: Permission denied)"
check "unwritable dead lock: nothing delivered" eval '[ "$(message_count "$M/JOE")" -eq 0 ]'
check "unwritable dead lock: the lock file stays" [ -e "$M/JOE.LOK" ]

finish
