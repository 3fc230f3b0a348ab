#!/usr/bin/env bash
# The private set-up: dirmail set-group-ID to a mail group no user is in, the
# mail directory root's and the group's with mode 2770. Two real users (made
# here, removed in the trap) send, read, answer, transfer, file and print
# through the program, and every other way for BOB to reach ANN's mail is
# refused or harmless: ANN's mailbox stays as it was and nothing of it is
# shown to BOB. Runs in a mount namespace of its own, with the set-group-ID
# copy on a tmpfs that allows it, a tmpfs on /run for the test's session
# records (such a run honours no test seam) and, where the host allows an
# overlay, a stand-in for /usr/bin/lpr.
if [ -z "${PRIVATE_E2E_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: making users and a set-group-ID copy needs root"
        exit 0
    fi
    for tool in useradd userdel groupadd groupdel setpriv unshare tmux; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
    done
    if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: no mount namespace can be made here"
        exit 0
    fi
    exec env PRIVATE_E2E_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/users.sh"

# The users and the group have fixed names: runs of this script in other
# build trees wait for each other.
exec 9>/tmp/dirmail-private-e2e.lock
flock 9

G=w15mail
ANN=w15ann
BOB=w15bob
REFUSED=(w15a.lee w15johnsmithson)
ALL_USERS=("$ANN" "$BOB" "${REFUSED[@]}")

remove_accounts() {
    remove_logins "${ALL_USERS[@]}"
    getent group "$G" >/dev/null && groupdel "$G" 2>/dev/null
    return 0
}
TERMINALS=""
private_cleanup() {
    # shellcheck disable=SC2086  # a list of ids
    [ -n "$TERMINALS" ] && kill $TERMINALS 2>/dev/null
    tmux -L "$E2E_TMUX" kill-server 2>/dev/null
    remove_accounts
    umount -l /usr/bin 2>/dev/null
    umount -l "$F" 2>/dev/null
    umount -l /run 2>/dev/null
    e2e_cleanup
}
trap private_cleanup EXIT
trap 'exit 143' TERM INT HUP

W=$E2E_WORK
F=$W/fs
chmod 711 "$W"
mkdir -p "$F"
remove_accounts   # left by a run that was killed
if ! mount -t tmpfs -o mode=755 tmpfs "$F"; then
    echo "skipped: no tmpfs can be mounted here"
    exit 0
fi
if ! mount -t tmpfs -o mode=755 w15run /run; then
    echo "skipped: no tmpfs can be mounted on /run here"
    exit 0
fi
: >/run/utmp
chmod 644 /run/utmp
MD=$F/mail
H=$F/home
BIN=$F/bin/dirmail
mkdir -p "$F/bin" "$MD" "$H"

groupadd -r "$G" || { echo "skipped: groupadd failed"; exit 0; }
for u in "${ALL_USERS[@]}"; do
    useradd -M -U -d "$H/$u" -s /bin/sh "$u" || { echo "skipped: useradd $u failed"; exit 0; }
    mkdir -p "$H/$u"
    chown "$u:$u" "$H/$u"
    chmod 700 "$H/$u"
done
cp "$MAIL_BIN" "$BIN"
chgrp "$G" "$BIN"
chmod 2755 "$BIN"
chown "root:$G" "$MD"
chmod 2770 "$MD"
if ! setpriv --reuid="$BOB" --regid="$BOB" --init-groups sh -c "[ \"\$(id -g)\" != \"\$(stat -c %g '$BIN')\" ]" ||
   [ "$(stat -c %a "$BIN")" != 2755 ]; then
    echo "skipped: no set-group-ID copy can be made here"
    exit 0
fi

# The stand-in lpr at the fixed path: it records its group ids and the
# descriptors it was given (the shell's own descriptor of the script aside).
LPR_LOG=$W/lpr.log
mkdir -p "$W/lprbin"
cat >"$W/lprbin/lpr" <<EOF
#!/bin/sh
grep '^Gid:' /proc/self/status >>"$LPR_LOG"
ls -l /proc/\$\$/fd | sed -n 's/.* \\([0-9][0-9]*\\) -> \\(.*\\)/fd \\1 \\2/p' >>"$LPR_LOG"
cat >>"$LPR_LOG"
EOF
chmod 755 "$W/lprbin/lpr"
: >"$LPR_LOG"
chmod 666 "$LPR_LOG"
# And the spooler's status command beside it, without a destination.
LPSTAT_LOG=$W/lpstat.log
cat >"$W/lprbin/lpstat" <<EOF
#!/bin/sh
grep '^Gid:' /proc/self/status >>"$LPSTAT_LOG"
echo "no system default destination"
EOF
chmod 755 "$W/lprbin/lpstat"
: >"$LPSTAT_LOG"
chmod 666 "$LPSTAT_LOG"
lpr_standin=false
# The same for the notice helper, found beside the program.
NOTIFY_LOG=$W/notify.log
sed "s|$LPR_LOG|$NOTIFY_LOG|g; s|^cat >>.*|echo \"args \$*\" >>\"$NOTIFY_LOG\"|" "$W/lprbin/lpr" >"$F/bin/dirmail-notify"
chmod 755 "$F/bin/dirmail-notify"
: >"$NOTIFY_LOG"
chmod 666 "$NOTIFY_LOG"
mount -t overlay overlay -o "lowerdir=$W/lprbin:/usr/bin" /usr/bin 2>/dev/null && lpr_standin=true

# Runs the set-group-ID copy as a user, headless, in the user's home:
# as_user USER KEYS [ARGS...]; $OUT, $RC. ENV_EXTRA adds variables, UMASK
# sets the umask (022).
as_user() {
    local u=$1 keys=$2; shift 2
    OUT=$(cd "$H/$u" && printf '%b' "$keys" |
          timeout 20 setpriv --reuid="$u" --regid="$u" --init-groups \
              env -i PATH=/usr/bin:/bin HOME="$H/$u" MAIL="${MAIL_AS:-$MD}" TERM=dumb \
              ${ENV_EXTRA:-} \
              sh -c "umask ${UMASK:-022}; exec \"\$@\"" sh "$BIN" "$@" 2>&1)
    RC=$?
}
# The same on a terminal: tmux_as NAME USER [ARGS...] (MAIL_AS as above;
# TERM_AS sets TERM). TERMINFO names descriptions a user made, with a
# terminal that cannot place the cursor: were they read, no screen would
# start at all.
tmux_as() {
    local name=$1 u=$2; shift 2
    tmux -L "$E2E_TMUX" new-session -d -s "$name" -x 80 -y 25 \
        "cd '$H/$u' && setpriv --reuid=$u --regid=$u --init-groups env -i PATH=/usr/bin:/bin HOME='$H/$u' \
         MAIL='${MAIL_AS:-$MD}' TERM='${TERM_AS:-xterm-256color}' TERMINFO='$W/terminfo' '$BIN' $*; echo \"[exit \$?]\"; sleep 30"
}
mkdir -p "$W/terminfo"
printf 'xterm-256color|crippled,\n\tcols#80, lines#25,\n' >"$W/terminfo.src"
tic -o "$W/terminfo" "$W/terminfo.src" 2>/dev/null
chmod -R a+rX "$W/terminfo"
as_bob() { setpriv --reuid="$BOB" --regid="$BOB" --init-groups "$@"; }
out_has() { grep -qF -- "$1" <<<"$OUT" || { echo "--- output:"; echo "$OUT"; return 1; }; }
out_lacks() { ! grep -qF -- "$1" <<<"$OUT" || { echo "--- output:"; echo "$OUT"; return 1; }; }
rc_is() { [ "$RC" = "$1" ] || { echo "--- exit $RC, not $1:"; echo "$OUT"; return 1; }; }
private_file() {   # private_file PATH: 0660, in the mail group
    local got; got=$(stat -c '%a %G' "$1")
    [ "$got" = "660 $G" ] || { echo "--- $1 is $got"; return 1; }
}
screen_line() { tmux_screen "$1" | grep -qxF -- "$2"; }
tmux_lacks() { ! tmux_screen "$1" | grep -qF -- "$2" || { tmux_screen "$1"; return 1; }; }
no_locks() { ! compgen -G "$MD/*.LOK" >/dev/null || { echo "--- lock files left:"; ls -la "$MD"; return 1; }; }
SECRET="ANN's secret line"

# ---------------------------------------------------------------------------
# Both users start once (their mailboxes are made), then BOB sends to ANN
# under umask 077: ANN still reads it.
as_user "$ANN" ""
check "ann: first run ends with code 0" rc_is 0
as_user "$BOB" ""
check "bob: first run ends with code 0" rc_is 0
check "ann: mailbox made 0660 in the mail group" private_file "$MD/W15ANN"
# ANN's mail from someone else: nothing of it may ever reach BOB.
message "W15CAT W15ANN" "09:00 - Monday, 21 Dec 26" U "Private" "$SECRET" >"$MD/W15ANN"
printf 'Hello ANN\r\nfrom BOB\r\n' >"$H/$BOB/note.txt"
chown "$BOB" "$H/$BOB/note.txt"
UMASK=077 as_user "$BOB" "" note.txt w15ann
check "bob: command-line send under umask 077 ends with code 0" rc_is 0
check "bob to ann: the mailbox is still 0660 in the mail group" private_file "$MD/W15ANN"
check "bob: his own copy too" private_file "$MD/W15BOB"
as_user "$ANN" "nq"
check "ann: reads her earlier mail" out_has "$SECRET"
check "ann: and BOB's message" out_has "from BOB"
check "no lock files left" no_locks
cp "$MD/W15ANN" "$W/ann.before"
ann_unchanged() { cmp -s "$MD/W15ANN" "$W/ann.before" || { echo "--- ANN's mailbox changed"; return 1; }; }

# ---------------------------------------------------------------------------
# BOB's routes to ANN's mail.
check "bob: cat of ANN's mailbox is refused" bash -c "! setpriv --reuid=$BOB --regid=$BOB --init-groups cat '$MD/W15ANN' 2>/dev/null"
check "bob: nor can he list the mail directory" bash -c "! setpriv --reuid=$BOB --regid=$BOB --init-groups ls '$MD' 2>/dev/null"

ENV_EXTRA="ID=W15ANN MAIL_SHELL=none" as_user "$BOB" "q"
check "ID=W15ANN: BOB is still W15BOB" out_has "W15BOB"
check "ID=W15ANN: nothing of ANN's shown" out_lacks "$SECRET"
check "ID=W15ANN: ends with code 0" rc_is 0

# MAIL at directories that are not the private one: each ends with code 3
# and says what the directory must be.
mkdir -p "$H/$BOB/fake" "$W/rootonly" "$W/open"
cp "$W/ann.before" "$H/$BOB/fake/W15BOB"
cp "$W/ann.before" "$W/passwd.before.ann"
chown -R "$BOB:$BOB" "$H/$BOB/fake"
chmod 2770 "$H/$BOB/fake"
chmod 770 "$W/rootonly"
chgrp "$G" "$W/open"; chmod 2775 "$W/open"
for dir in "$H/$BOB/fake" "$W/rootonly" "$W/open" "$H/$BOB/none"; do
    MAIL_AS=$dir as_user "$BOB" ""
    check "MAIL=$dir: code 3" rc_is 3
    check "MAIL=$dir: the message says what it must be" out_has "Error 3: MAIL must name the private mail directory, a directory of owner root an"
done
# DIRMAIL gets the same checks, and a wrong one never falls back to a MAIL
# that names the private directory.
for dir in "$H/$BOB/fake" "$W/open" "$H/$BOB/none"; do
    ENV_EXTRA="DIRMAIL=$dir" as_user "$BOB" ""
    check "DIRMAIL=$dir: code 3" rc_is 3
    check "DIRMAIL=$dir: named in the message" out_has "Error 3: DIRMAIL must name the private mail directory, a directory of owner root an"
done
MAIL_AS=$W/open ENV_EXTRA="DIRMAIL=$MD" as_user "$BOB" "q"
check "DIRMAIL at the private directory, MAIL elsewhere: code 0" rc_is 0
check "DIRMAIL at the private directory: BOB's mailbox" out_has "W15BOB"
check "BOB's own directory gained nothing" same_bytes <(ls -A "$H/$BOB/fake") < <(echo W15BOB)
# A directory inside the mail directory, as root would make it: BOB cannot
# search the mail directory, so to him it is nothing, and he learns nothing
# of what is in there.
mkdir "$MD/inner.LKN"; chown "root:$G" "$MD/inner.LKN"; chmod 2770 "$MD/inner.LKN"
MAIL_AS=$MD/inner.LKN as_user "$BOB" ""
check "MAIL inside the mail directory: code 3" rc_is 3
inner_says=$(sed -n 's/.*, but //p' <<<"$OUT")
MAIL_AS=$MD/nothing.LKN as_user "$BOB" ""
check "MAIL inside the mail directory: said as of a missing one" [ "$inner_says" = "$(sed -n 's/.*, but //p' <<<"$OUT" | sed 's/nothing/inner/')" ]
rmdir "$MD/inner.LKN"

# The mailbox's path, a link to it, a FIFO and a device as the file of a
# command-line send: each refused with code 4, nothing shown.
as_bob ln -s "$MD/W15ANN" "$H/$BOB/link"
as_bob mkfifo "$H/$BOB/fifo"
for file in "$MD/W15ANN" ../../mail/W15ANN link fifo /dev/zero "$MD"; do
    as_user "$BOB" "" "$file" w15ann
    check "send of $file: code 4" rc_is 4
    check "send of $file: nothing of ANN's shown" out_lacks "$SECRET"
done
check "ANN's mailbox unchanged" ann_unchanged

# A list file that names paths: the names are only addresses.
# The file outside is one the mail group could write: followed with the
# group's rights, the list would reach it. (Not /etc/passwd: tests running
# beside this one add and remove users.)
printf 'outside\n' >"$W/outside"; chgrp "$G" "$W/outside"; chmod 660 "$W/outside"
printf '%s\r\n' "$MD/W15ANN" "../mail/W15ANN" "$W/outside" "fake/W15BOB" >"$MD/\$W15LIST"
chown "$BOB:$G" "$MD/\$W15LIST"; chmod 660 "$MD/\$W15LIST"
as_user "$BOB" "\r\r\r\r" note.txt '$w15list'
check "list of paths: nothing of ANN's shown" out_lacks "$SECRET"
check "list of paths: the group's file outside untouched" [ "$(cat "$W/outside")" = outside ]
check "list of paths: BOB's own directory untouched" same_bytes "$H/$BOB/fake/W15BOB" <"$W/ann.before"
check "list of paths: ANN's earlier mail still whole" cmp -s "$W/ann.before" <(head -c "$(stat -c %s "$W/ann.before")" "$MD/W15ANN")
cp "$MD/W15ANN" "$W/ann.before"

# ---------------------------------------------------------------------------
# On terminals. ANN answers BOB, files the answer in her directory (a file of
# hers, made with her rights), cannot file it into the mail directory, and
# prints it: lpr runs without the group and with descriptors 0 to 2 only.
cp "$MD/W15BOB" "$W/bob.before"
bob_kept() { cmp -s "$W/bob.before" <(head -c "$(stat -c %s "$W/bob.before")" "$MD/W15BOB") || { echo "--- BOB's mailbox changed"; return 1; }; }
tmux_as ann "$ANN"
check "ann: her mailbox on the terminal" tmux_wait ann "Quit"
for i in 1 2 3; do tmux_screen ann | grep -qF "from BOB" && break; tmux_keys ann n; sleep 0.3; done
check "ann: BOB's message" tmux_wait ann "from BOB"
tmux_keys ann a
check "answer: flags" tmux_wait ann "Press ENTER when satisfied with your choices."
tmux_keys ann Enter
check "answer: editor" tmux_wait ann "Answer to W15BOB"
tmux_keys ann -l "Thanks BOB"
tmux_keys ann Escape
check "answer: sent and shown" tmux_wait ann " From W15ANN to W15BOB"
tmux_keys ann f
check "file: asks for a name" tmux_wait ann "File name :"
tmux_keys ann C-y
tmux_keys ann -l "$MD/W15BOB"
tmux_keys ann Enter
check "file into the mail directory: refused" tmux_wait ann "Access denied."
tmux_keys ann C-y
tmux_keys ann -l "$H/$ANN/saved.txt"
tmux_keys ann Enter
check "file: back on the mailbox screen" wait_until test -s "$H/$ANN/saved.txt"
check "file: the answer is in ANN's file" grep -qF "Thanks BOB" "$H/$ANN/saved.txt"
check "file: made with ANN's own rights and umask" [ "$(stat -c '%U %G %a' "$H/$ANN/saved.txt")" = "$ANN $ANN 644" ]
if $lpr_standin; then
    tmux_keys ann p
    check "print: lpr got the printout" wait_until grep -qF "Thanks BOB" "$LPR_LOG"
    gid=$(getent group "$ANN" | cut -d: -f3)
    check "print: lpr ran without the mail group, real, effective, saved and file-system ids alike" \
        grep -qxP "Gid:\t$gid\t$gid\t$gid\t$gid" "$LPR_LOG"
    check "print: lpr got descriptors 0 to 2 only" \
        same_bytes <(grep '^fd ' "$LPR_LOG" | grep -v ' /usr/bin/lpr$' | cut -d' ' -f1,2 | sort) < <(printf 'fd 0\nfd 1\nfd 2\n')
else
    echo "print: skipped, no overlay on /usr/bin for a stand-in lpr here"
fi
tmux_keys ann q
check "ann: quits with code 0" tmux_exit ann 0
check "file: BOB's mailbox got only ANN's answer" grep -qF "Thanks BOB" "$MD/W15BOB"
cp "$MD/W15ANN" "$W/ann.before"

# BOB sends ANN a file. Read from file and transfer refuse ANN's mailbox, a
# link to it, a FIFO and a device, then take his own file.
# ANN is logged on (a session record on a terminal of hers): the transfer's
# notice goes to her through the helper.
python3 "$E2E_LIB/sessions.py" terminal "$ANN" "$W/ann.tty" "$W/ann.ready" &
TERMINALS+=" $!"
check "ann: logged on" wait_until test -s "$W/ann.ready"
printf 'The report\n' >"$H/$BOB/report.txt"
chown "$BOB" "$H/$BOB/report.txt"
tmux_as bob "$BOB"
check "bob: his mailbox" tmux_wait bob "Thanks BOB"
tmux_keys bob s
check "send: addressee" tmux_wait bob "Enter the addressee :"
tmux_keys bob C-y
tmux_keys bob -l "w15ann"
tmux_keys bob Enter
check "send: subject" tmux_wait bob "Subject :"
tmux_keys bob -l "Report"
tmux_keys bob Enter
check "send: flags" tmux_wait bob 'Transfer a file . . . .   NO    Press "T" to change'
tmux_keys bob f
tmux_keys bob t
check "send: transfer on" tmux_wait bob 'Transfer a file . . . .  YES    Press "T" to change'
tmux_keys bob Enter
check "read from file: asks" tmux_wait bob "Reading the message in from a text file"
tmux_keys bob C-y
tmux_keys bob -l "$MD/W15ANN"
tmux_keys bob Enter
check "read from file: ANN's mailbox refused" tmux_wait bob "$MD/W15ANN is not available, or is empty."
tmux_keys bob C-y
tmux_keys bob Enter
check "transfer: asks" tmux_wait bob " Transferring a file to W15ANN"
for bad in "$MD/W15ANN" "$H/$BOB/link" "$H/$BOB/fifo" /dev/zero; do
    tmux_keys bob C-y
    tmux_keys bob -l "$bad"
    tmux_keys bob Enter
    check "transfer of $bad: refused" tmux_wait bob "$bad "
    check "transfer of $bad: asked again" tmux_wait bob "Please enter another file name"
done
tmux_keys bob C-y
tmux_keys bob -l "$H/$BOB/report.txt"
tmux_keys bob Enter
check "send: editor" tmux_wait bob "New message for W15ANN"
check "send: nothing of ANN's read in" tmux_lacks bob "$SECRET"
tmux_keys bob -l "See the file."
tmux_keys bob Escape
check "send: transfer reported" tmux_wait bob "Transfer successful."
tmux_keys bob Enter
check "send: back on the mailbox screen" tmux_wait bob "See the file."
tmux_keys bob q
check "bob: quits with code 0" tmux_exit bob 0
bob_gid=$(getent group "$BOB" | cut -d: -f3)
check "notice: the helper was asked to tell ANN" grep -qF "args W15BOB has just mailed you the file, report.txt" "$NOTIFY_LOG"
check "notice: the helper ran without the mail group, all four ids alike" \
    grep -qxP "Gid:\t$bob_gid\t$bob_gid\t$bob_gid\t$bob_gid" "$NOTIFY_LOG"
check "notice: the helper got descriptors 0 to 2 only" \
    same_bytes <(grep '^fd ' "$NOTIFY_LOG" | grep -v " $F/bin/dirmail-notify\$" | cut -d' ' -f1,2 | sort) < <(printf 'fd 0\nfd 1\nfd 2\n')
copy=$(cd "$MD" && ls | grep -E '^[0-9A-F]{8}\.TMF$')
check "transfer: one copy, 0660 in the mail group" private_file "$MD/$copy"
check "transfer: ANN's earlier mail still whole" cmp -s "$W/ann.before" <(head -c "$(stat -c %s "$W/ann.before")" "$MD/W15ANN")

# ANN receives it: a target in the mail directory is refused, her own
# directory takes it.
cp "$MD/W15BOB" "$W/bob.before"
tmux_as ann2 "$ANN"
for i in 1 2 3 4; do tmux_screen ann2 | grep -qF "has sent the file" && break; tmux_keys ann2 n; sleep 0.3; done
check "receive: offered" tmux_wait ann2 "W15BOB has sent the file report.txt to you."
tmux_keys ann2 C-y
tmux_keys ann2 -l "$MD/W15BOB"
tmux_keys ann2 Enter
check "receive into the mail directory: refused" tmux_wait ann2 "$MD/W15BOB cannot be opened. (Permission denied)"
tmux_keys ann2 Enter
sleep 0.5
check "receive into the mail directory: still refused" tmux_wait ann2 "$MD/W15BOB cannot be opened. (Permission denied)"
tmux_keys ann2 C-y
tmux_keys ann2 -l "$H/$ANN/got.txt"
tmux_keys ann2 Enter
check "receive: message shown" tmux_wait ann2 "See the file."
tmux_keys ann2 q
check "ann: quits with code 0" tmux_exit ann2 0
check "receive: the file's bytes" cmp "$H/$ANN/got.txt" "$H/$BOB/report.txt"
check "receive: a file of ANN's" [ "$(stat -c '%U %G' "$H/$ANN/got.txt")" = "$ANN $ANN" ]
check "receive: the copy is gone" [ ! -e "$MD/$copy" ]
check "BOB's mailbox only gained the receipt" bob_kept

# MAIL through a link BOB swaps to his own directory after the start: the
# run goes on in the mail directory it opened.
as_bob ln -s "$MD" "$H/$BOB/maillink"
MAIL_AS=$H/$BOB/maillink tmux_as bob2 "$BOB"
check "link: started" tmux_wait bob2 "Quit"
as_bob ln -sfn "$H/$BOB/fake" "$H/$BOB/maillink"
# While it runs: no core dump can be written, soft or hard limit.
run_pid() { local p; for p in /proc/[0-9]*; do [ "$(readlink "$p/exe" 2>/dev/null)" = "$BIN" ] && echo "${p#/proc/}"; done; }
pid=$(run_pid | head -n 1)
check "run: found" test -n "$pid"
check "run: no core dumps" grep -qE '^Max core file size +0 +0 ' "/proc/$pid/limits"
tmux_keys bob2 s
check "link: addressee" tmux_wait bob2 "Enter the addressee :"
tmux_keys bob2 C-y
tmux_keys bob2 -l "w15ann"
tmux_keys bob2 Enter
check "link: subject" tmux_wait bob2 "Subject :"
tmux_keys bob2 -l "Swapped"
tmux_keys bob2 Enter
check "link: flags" tmux_wait bob2 "Press ENTER when satisfied with your choices."
tmux_keys bob2 Enter
check "link: editor" tmux_wait bob2 "New message for W15ANN"
tmux_keys bob2 -l "After the swap."
tmux_keys bob2 Escape
check "link: sent" tmux_wait bob2 " From W15BOB to W15ANN"
tmux_keys bob2 q
check "link: quits with code 0" tmux_exit bob2 0
check "link: delivered into the real mail directory" grep -qF "After the swap." "$MD/W15ANN"
check "link: BOB's directory got nothing" same_bytes <(ls -A "$H/$BOB/fake") < <(echo W15BOB)
check "link: BOB's fake mailbox untouched" same_bytes "$H/$BOB/fake/W15BOB" <"$W/passwd.before.ann"
check "no lock files left" no_locks

# A terminal type that is a path is refused as no usable screen.
TERM_AS=../../$H/$BOB/xterm tmux_as term "$BOB"
check "TERM with a /: refused" tmux_wait term "cannot use the terminal type"
check "TERM with a /: code 255" tmux_exit term 255

# Logins that would share a mailbox, or that the program would change.
for u in "${REFUSED[@]}"; do
    as_user "$u" ""
    check "login $u: code 2" rc_is 2
    check "login $u: says why" out_has "The login name $u could share the mailbox"
done

# dirmail-unhide made set-group-ID refuses with code 1.
if [ -n "${UNHIDE_BIN:-}" ]; then
    cp "$UNHIDE_BIN" "$F/bin/dirmail-unhide"
    chgrp "$G" "$F/bin/dirmail-unhide"; chmod 2755 "$F/bin/dirmail-unhide"
    attr_before=$(attr_of "$MD/W15ANN")
    unhide_err=$(cd "$H/$BOB" && as_bob env -i MAIL="$MD" "$F/bin/dirmail-unhide" 2>&1 >/dev/null)
    unhide_rc=$?
    check "unhide set-group-ID: exit 1" [ "$unhide_rc" = 1 ]
    check "unhide set-group-ID: says why on standard error" grep -qF "does not run set-group-ID" <<<"$unhide_err"
    check "unhide set-group-ID: attributes unchanged" [ "$(attr_of "$MD/W15ANN")" = "$attr_before" ]
fi

# The doctor looks with BOB's rights alone: nothing of the directory's
# files reaches him.
as_user "$BOB" "" --doctor
check "doctor as BOB: names no file of the mail directory" out_lacks "W15ANN"
check "doctor as BOB: a finding or none, never a failure" [ "$RC" -le 1 ]
check "doctor as BOB: sends him to root for the files" out_has "only root can look inside"
check "doctor as BOB: a login the program refuses" out_has "The login name w15a.lee could share the mailbox W15ALEE"
check "doctor as BOB: a login cut to eight" out_has "The login name w15johnsmithson could share the mailbox W15JOHNS with any login of the same first 8 characters"
check "doctor as BOB: how to rename it" out_has "usermod -l <new login> w15a.lee"
if $lpr_standin; then
    check "doctor as BOB: the host cannot print" out_has "Note: printing is not possible on this host (no print destination)"
    bob_gid=$(getent group "$BOB" | cut -d: -f3)
    check "doctor as BOB: the spooler asked without the mail group" \
        grep -qxP "Gid:\t$bob_gid\t$bob_gid\t$bob_gid\t$bob_gid" "$LPSTAT_LOG"
fi

# Root looks inside. What the set-up needs is found wrong one thing at a
# time, and put back; the logins above are findings every time.
root_doctor() {   # root_doctor [PROGRAM]: $OUT, $RC
    OUT=$(env -i PATH=/usr/bin:/bin DIRMAIL="$MD" "${1:-$BIN}" --doctor 2>&1); RC=$?
}
root_doctor
# The stand-in spooler has no destination: the doctor notes that too.
only_logins() {
    ! grep -v -e '^    fix: ' -e '^The login name ' -e ' problems found in ' \
          -e '^Note: printing is not possible' -e '^    to print: ' <<<"$OUT"
}
check "doctor as root: nothing wrong but the logins" only_logins
cp -p "$BIN" "$F/bin/dirmail-loose"
chmod 2751 "$F/bin/dirmail-loose"
cases=(
    "chmod 0640 $MD/W15ANN|The file $MD/W15ANN has mode 0640; it must be 0660.|fix: chmod 0660 $MD/W15ANN|chmod 0660 $MD/W15ANN"
    "chgrp root $MD/W15BOB|The file $MD/W15BOB belongs to the group root, not to $G.|fix: chgrp $G $MD/W15BOB|chgrp $G $MD/W15BOB"
    "chmod 2775 $MD|$MD/ has mode 2775, so others can reach it|fix: chmod 2770 $MD|chmod 2770 $MD"
    "chown $BOB $MD|$MD/ belongs to user $(id -u "$BOB"); in the private set-up only root may own|fix: chown root $MD|chown root $MD"
    "chgrp root $MD|$MD/ belongs to the group root, not to the program's group $G.|fix: chgrp $G $MD|chgrp $G $MD"
)
for row in "${cases[@]}"; do
    IFS='|' read -r breakit problem fix mend <<<"$row"
    eval "$breakit"
    root_doctor
    check "doctor as root: $problem" out_has "$problem"
    check "doctor as root, the fix: $problem" out_has "$fix"
    check "doctor as root: code 1 for $problem" rc_is 1
    eval "$mend"
done
chown "root:$G" "$MD"
chmod 2770 "$MD"
root_doctor "$F/bin/dirmail-loose"
check "doctor: the program's own mode" out_has "The program $F/bin/dirmail-loose belongs to root and the group $G with mode 2751"
check "doctor: the program's fix" out_has "fix: chown root:$G $F/bin/dirmail-loose && chmod 2755 $F/bin/dirmail-loose"

finish
