#!/usr/bin/env bash
# The end-to-end scripts' own clean-up: a script whose programs are still
# writing in its scratch directory when it ends (a run saving a mailbox
# after its hangup) leaves nothing behind, and those programs have ended.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

cat >"$E2E_WORK/script.sh" <<'SCRIPT'
. "$E2E_LIB/common.sh"
echo "$E2E_WORK"
# Files made as fast as they can be, for a while after the script has ended.
(cd "$E2E_WORK" && end=$((SECONDS + 2)); i=0
 while [ "$SECONDS" -lt "$end" ]; do : >"$E2E_WORK/late.$i" 2>/dev/null || exit 0; i=$((i + 1)); done) \
    >/dev/null 2>&1 &
echo "$!"
sleep 0.2
exit 0
SCRIPT
for run in 1 2 3; do
    out=$(bash "$E2E_WORK/script.sh")   # returns once the script and its clean-up have ended
    work=$(sed -n 1p <<<"$out")
    writer=$(sed -n 2p <<<"$out")
    check "run $run: its scratch directory is gone" [ ! -e "$work" ]
    check "run $run: the writer has ended" eval '! kill -0 "$writer" 2>/dev/null'
done
finish
