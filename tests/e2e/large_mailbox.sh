#!/usr/bin/env bash
# A large mailbox, read in parts at once on several processors, gives the
# run and the file just what it gives a run held to one processor, which
# reads it in one go: the same screen, the same rewritten bytes. The
# mailbox mixes what other programs and damage leave: form-feed lines where
# a header's lines stand, blank runs, messages of a few bytes, dates that
# lean on the message before, old messages the age rule marks unread.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

if ! taskset -c 0 true 2>/dev/null; then
    echo "SKIP: taskset cannot hold a run to one processor here"
    exit 0
fi
if [ "$(nproc)" -lt 2 ]; then
    echo "SKIP: one processor: nothing is read in parts"
    exit 0
fi

python3 - "$E2E_WORK/large" <<'PY'
import random, sys
random.seed(20270103)
def msg(i, date, flags="", body=("line", "more")):
    lines = ["JIM FRED", date, "", flags + "V4.2", "s%d" % i] + ["%s %d" % (b, i) for b in body]
    return "".join(l + "\r\n" for l in lines) + "\f\r\n"
pieces = [
    lambda i: msg(i, "09:15 - Monday, 21 Dec 26"),
    lambda i: msg(i, "10:00 - Tuesday, 1 Sep 26"),
    lambda i: msg(i, "10:00 - Tuesday, 3 Sep"),
    lambda i: msg(i, "10:00 - 5", "U"),
    lambda i: msg(i, "", "A"),
    lambda i: "JIM FRED\r\n\f\r\n\f\r\nV4.2\r\nodd %d\r\nbody\r\n\f\r\n" % i,
    lambda i: "\f\r\n\f\r\n",
    lambda i: "\r\n \r\n",
    lambda i: "A%d\r\n\f\r\n" % i,
    lambda i: msg(i, "09:15 - Monday, 21 Dec 26", "", ("w" * 300, "\f ")),
]
out = []
size = 0
i = 0
while size < 3 << 20:
    text = random.choice(pieces)(i)
    out.append(text)
    size += len(text)
    i += 1
open(sys.argv[1], "wb").write("".join(out).encode("latin-1"))
PY

# run_pinned CPUS KEYS: a run of FRED on a fresh copy of the mailbox, held
# to the processors CPUS ("all": none held); its output in $OUT, the file
# afterwards in $E2E_WORK/after.CPUS.KEYS.
run_pinned() {
    local cpus=$1 keys=$2 pin=()
    [ "$cpus" = all ] || pin=(taskset -c "$cpus")
    cp "$E2E_WORK/large" "$E2E_MAIL/FRED"
    OUT=$(cd "$E2E_WORK" && printf '%b' "$keys" | MAIL="$E2E_MAIL" ID=FRED "${pin[@]}" "$MAIL_BIN" 2>&1)
    RC=$?
    cp "$E2E_MAIL/FRED" "$E2E_WORK/after.$cpus.$keys"
}

for keys in q nndq; do
    run_pinned 0 "$keys"
    one_out=$OUT one_rc=$RC
    run_pinned all "$keys"
    check "$keys: code 0 held to one processor" [ "$one_rc" -eq 0 ]
    check "$keys: code 0 on all" [ "$RC" -eq 0 ]
    check "$keys: the same screen" [ "$OUT" = "$one_out" ]
    check "$keys: the same file, byte for byte" cmp "$E2E_WORK/after.0.$keys" "$E2E_WORK/after.all.$keys"
    check "$keys: the file was rewritten" bash -c '! cmp -s "$1" "$2"' _ "$E2E_WORK/large" "$E2E_WORK/after.all.$keys"
done
finish
