#!/usr/bin/env bash
# Crash points: runs killed with kill -9 at uniformly random instants of a
# rewrite of a large mailbox, a send to fifty addressees, a list save, a
# send with a file transfer and the receiving of a transferred file.
# After every kill each mailbox still parses, every message that was there
# is still there (a rewrite may have deleted its one), none is torn or
# doubled, and whatever lock the killed run held stops nobody: the next
# delivery to everyone, the owners' next runs and the next list save all
# succeed. A killed transfer may leave its transfer copy, which --doctor
# --fix removes once it is a day old, keeping every copy a message offers;
# a killed receive leaves its target absent or whole, and no part
# of the file anywhere, and the next run of its reader receives it whole.
# CRASH_TRIALS sets the number of kills (.ci/run keeps it small),
# CRASH_MESSAGES the size of the large mailbox.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

TRIALS=${CRASH_TRIALS:-15}
MESSAGES=${CRASH_MESSAGES:-2000}
M="$E2E_MAIL"
W="$E2E_WORK"
TODAY=$(stamp)

numbered_mailbox "$M/FRED" "$MESSAGES" "$TODAY"
set_attr "$M/FRED" 3
for box in ANN BOB RCV TRF $(seq -f 'U%02g' 1 50); do
    : >"$M/$box"
    set_attr "$M/$box" 3
done
printf 'ann bob\r\n' >"$M/\$TEAM"

# A note of 23 lines that names itself on every line.
note() { for k in $(seq -w 1 23); do printf 'note %s line %s\r\n' "$1" "$k"; done >"$W/$1.txt"; }
# The file that transfers carry: large enough that a kill often lands in
# the copy.
head -c $((32 << 20)) /dev/urandom >"$W/big.bin"
mkdir -p "$W/rcv"
# A message from FRED to RCV that offers big.bin, and its transfer copy.
OFFERS=0
offer() {
    local copy lines=() k
    OFFERS=$((OFFERS + 1))
    copy=$(printf 'C0DE%04X.TMF' "$OFFERS")
    cp "$W/big.bin" "$M/$copy"
    set_attr "$M/$copy" 6
    for k in $(seq -w 1 23); do lines+=("note r$1 line $k"); done
    message "FRED RCV" "$TODAY" TU "File" "$copy big.bin" "${lines[@]}" >"$M/RCV"
    set_attr "$M/RCV" $((0x23))
    rm -f "$W/rcv/big.bin"
}
# What a killed receive may leave in its target directory: nothing, or the
# target whole.
receive_left() {
    local names
    names=$(ls -A "$W/rcv")
    [ -z "$names" ] && return 0
    [ "$names" = big.bin ] && cmp -s "$W/rcv/big.bin" "$W/big.bin" && return 0
    echo "--- left in the target directory: $names"
    return 1
}

# snapshot FILE: every mailbox's messages, counted by identity; fails when
# a mailbox does not parse or holds a message that is not whole.
# compare OLD NEW KIND TRIAL: what may have changed since.
cat >"$W/check.py" <<'PY'
import collections, json, os, re, sys

def messages(path):
    data = open(path, "rb").read()
    if data and not data.endswith(b"\f\r\n"):
        sys.exit("%s: torn end" % path)
    found = collections.Counter()
    for chunk in data.split(b"\f\r\n")[:-1]:
        lines = chunk.split(b"\r\n")[:-1]
        if len(lines) < 6 or not lines[3].endswith(b"V4.2"):
            sys.exit("%s: not a message: %r" % (path, lines[:5]))
        subject, body = lines[4], lines[5:]
        if b"T" in lines[3].split(b"V")[0]:
            body = body[1:]   # the transfer line
        big = re.fullmatch(rb"Msg (\d{5})", subject)
        if big:
            i = big.group(1)
            if body != [b"%s-%02d %s" % (i, k, b"abcdefghij" * 6) for k in range(1, 31)]:
                sys.exit("%s: Msg %s torn" % (path, i.decode()))
            found["Msg " + i.decode()] += 1
            continue
        small = re.fullmatch(rb"note (\S+) line 01", body[0])
        if not small or body != [b"note %s line %02d" % (small.group(1), k) for k in range(1, 24)]:
            sys.exit("%s: torn message %r" % (path, body[:2]))
        found["note " + small.group(1).decode()] += 1
    return found

if sys.argv[1] == "snapshot":
    mail = sys.argv[2]
    boxes = {name: messages(os.path.join(mail, name)) for name in sorted(os.listdir(mail))
             if re.fullmatch(r"[A-Z0-9]+", name)}
    json.dump(boxes, open(sys.argv[3], "w"))
    sys.exit()

old, new = (json.load(open(p)) for p in sys.argv[2:4])
kind, trial = sys.argv[4], sys.argv[5]
bad = []
for box in sorted(set(old) | set(new)):
    before, after = collections.Counter(old.get(box, {})), collections.Counter(new.get(box, {}))
    lost, gained = before - after, after - before
    if any(count > 1 for count in after.values()):
        bad.append("%s: a message twice" % box)
    allowed_loss = 1 if kind == "rewrite" and box == "FRED" else 0
    if sum(lost.values()) > allowed_loss:
        bad.append("%s: lost %s" % (box, sorted(lost)))
    allowed_gain = {"send": {"note " + trial}, "transfer": {"note " + trial},
                    "after": {"note after" + trial}}.get(kind, set())
    if set(gained) - allowed_gain:
        bad.append("%s: gained %s" % (box, sorted(gained)))
    if kind == "after" and box in ("FRED", "ANN") or kind == "after" and box.startswith("U"):
        if after.get("note after" + trial) != 1:
            bad.append("%s: the next delivery missing" % box)
if bad:
    sys.exit("; ".join(bad))
PY
snapshot() { python3 "$W/check.py" snapshot "$M" "$1"; }
compare() { python3 "$W/check.py" compare "$@"; }

# The run to kill, in the background: start_run KIND TRIAL. Its keys come
# from a file, so that $! is the program itself, not a shell around it.
start_run() {
    case $1 in
    rewrite) printf 'D' >"$W/keys" ;;
    send) note "$2"; : >"$W/keys" ;;
    list) printf '$team\r\x19k%s\x1bQ' "$2" >"$W/keys" ;;
    # ANN sends TRF (whom nobody reads: nothing takes the file on) a note
    # with big.bin: Send, the addressee, the subject,
    # T on the flags screen, the file's name, the note's lines, ESCAPE.
    transfer)
        { printf 's\x19trf\rFile\rt\rbig.bin\r'
          for k in $(seq -w 1 23); do printf 'note %s line %s\r' "$2" "$k"; done
          printf '\x1bQ'; } >"$W/keys" ;;
    receive) printf '\rQ' >"$W/keys" ;;   # offered beforehand (offer)
    esac
    case $1 in
    send) ( cd "$W" && MAIL="$M" ID=ann exec "$MAIL_BIN" "$2.txt" 'U*' <keys >/dev/null 2>&1 ) & ;;
    transfer) ( cd "$W" && MAIL="$M" ID=ann exec "$MAIL_BIN" <keys >/dev/null 2>&1 ) & ;;
    receive) ( cd "$W/rcv" && MAIL="$M" ID=rcv exec "$MAIL_BIN" <"$W/keys" >/dev/null 2>&1 ) & ;;
    *) ( cd "$W" && MAIL="$M" ID=fred exec "$MAIL_BIN" <keys >/dev/null 2>&1 ) & ;;
    esac
    RUN=$!
}
# The transfer copies in the mail directory, and those of them that a
# message offers, one name a line, sorted.
copies() { ls -A "$M" | grep -E '^[0-9A-F]{8}\.TMF$' | sort; }
offered() {
    python3 - "$M" <<'PY' | sort -u
import os, re, sys
mail = sys.argv[1]
for name in os.listdir(mail):
    if not re.fullmatch(r"[A-Z0-9]+", name):
        continue
    for field in re.findall(rb"\r\n([0-9A-F]{8}\.TMF) ", open(os.path.join(mail, name), "rb").read()):
        if os.path.exists(os.path.join(mail, field.decode())):
            print(field.decode())
PY
}
# Lock files, unique names, rewrite and list temporary files.
left_behind() { ls -A "$M" | grep -E '\.(LOK|LKN|NEW)$|\$\$\$$'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One whole run of each kind first, to learn how long it takes here.
declare -A SPAN
snapshot "$W/before"
for kind in rewrite send list transfer receive; do
    # The message offering the file is new: it is what the snapshot starts from.
    [ "$kind" != receive ] || { offer "0$kind"; snapshot "$W/before"; }
    started=$(now_ms)
    start_run "$kind" "0$kind"
    wait "$RUN"
    SPAN[$kind]=$(($(now_ms) - started + 1))
    [ "$kind" != receive ] || check "whole receive run: the file received whole" cmp -s "$W/rcv/big.bin" "$W/big.bin"
    snapshot "$W/after"
    check "whole $kind run: mailboxes as expected" compare "$W/before" "$W/after" "$kind" "0$kind"
    mv "$W/after" "$W/before"
done
check "whole list save" same_bytes "$M/\$TEAM" < <(printf 'k0list\r\n')
LIST=$(cat "$M/\$TEAM")

kinds=(rewrite send list transfer receive)
slowest=0 killed_holding=0 orphans=0
for trial in $(seq 1 "$TRIALS"); do
    kind=${kinds[$((trial % 5))]}
    delay=$((RANDOM * SPAN[$kind] / 32768))
    [ "$kind" != receive ] || { offer "$trial"; snapshot "$W/before"; }
    start_run "$kind" "$trial"
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -9 "$RUN" 2>/dev/null
    wait "$RUN" 2>/dev/null
    ls "$M" | grep -q '\.LOK$' && killed_holding=$((killed_holding + 1))
    snapshot "$W/after" || { fail "trial $trial ($kind, ${delay} ms): a mailbox does not parse"; break; }
    check "trial $trial ($kind, ${delay} ms): nothing lost, torn or doubled" \
        compare "$W/before" "$W/after" "$kind" "$trial"
    if [ "$kind" = receive ]; then
        check "trial $trial (receive, ${delay} ms): the target absent or whole, nothing else left" receive_left
        # The reader's next run receives the file whole (or, when the killed
        # run got that far, has nothing more to receive).
        ( cd "$W/rcv" && printf '\rQ' | MAIL="$M" ID=rcv "$MAIL_BIN" >/dev/null 2>&1 )
        check "trial $trial: the reader's next run ends normally" [ $? -eq 0 ]
        check "trial $trial: the file received whole" cmp -s "$W/rcv/big.bin" "$W/big.bin"
        check "trial $trial: no transfer copy left" eval '! ls "$M" | grep -q "^C0DE"'
    fi
    if [ "$kind" = transfer ]; then
        # A day later --fix removes the copy the killed send left, if any,
        # and keeps every copy a message offers.
        for copy in $(copies); do touch -d '2 days ago' "$M/$copy"; done
        OFFERED=$(offered)
        orphans=$((orphans + $(copies | wc -l) - $(offered | wc -l)))
        MAIL="$M" "$MAIL_BIN" --doctor --fix >/dev/null 2>&1
        check "trial $trial (transfer, ${delay} ms): --fix leaves exactly the offered copies" \
            eval '[ "$(copies)" = "$OFFERED" ]'
    fi
    [ "$kind" != list ] || check "trial $trial: the list old or new" \
        eval '[ "$(cat "$M/\$TEAM")" = "$LIST" ] || same_bytes "$M/\$TEAM" < <(printf "k%s\r\n" "$trial")'
    mv "$W/after" "$W/before"

    # Whatever the killed run held: everyone is served, both owners run,
    # the list is saved, and nothing is left behind.
    started=$(now_ms)
    note "after$trial"
    run_headless bob "" "after$trial.txt" FRED ANN 'U*'
    check "trial $trial: the next delivery reaches everyone (code $RC)" [ "$RC" -eq 0 ]
    for owner in fred ann; do
        run_headless "$owner" "Q"
        check "trial $trial: $owner's next run (code $RC)" [ "$RC" -eq 0 ]
    done
    run_headless bob "\$team\r\x19b$trial\x1bQ"
    check "trial $trial: the next list save (code $RC)" [ "$RC" -eq 0 ]
    took=$(($(now_ms) - started))
    [ "$took" -le "$slowest" ] || slowest=$took
    check "trial $trial: the list saved" same_bytes "$M/\$TEAM" < <(printf 'b%s\r\n' "$trial")
    LIST=$(cat "$M/\$TEAM")
    snapshot "$W/after" || { fail "trial $trial: a mailbox does not parse after the next runs"; break; }
    check "trial $trial: the next delivery once in every mailbox" compare "$W/before" "$W/after" after "$trial"
    mv "$W/after" "$W/before"
    check "trial $trial: nothing left behind" eval '! left_behind'
done
echo "crashes: $TRIALS kills, $killed_holding left a lock file, $orphans a transfer copy that --fix removed; the slowest round of runs after a kill took $slowest ms"
finish
