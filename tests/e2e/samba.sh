#!/usr/bin/env bash
# A Samba share of the mail directory shows DOS and Windows clients the
# attributes this program keeps, and this program sees what they change:
# a private smbd on 127.0.0.1 and a free high port, every directory of it in
# the scratch directory, the share defined as README says.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/smbd.sh"

smbd_prepare 127.0.0.1
smbd_conf
trap 'kill "$SMBD" 2>/dev/null; wait "$SMBD" 2>/dev/null; e2e_cleanup' EXIT
smbd_start

created() { smb "allinfo $1" | sed -n 's/^create_time: *//p'; }

printf 'Lunch at one?\n' >"$E2E_WORK/note.txt"
run_headless ANN "" "?"
run_headless BOB "" "?"
check "a mailbox at rest shows read-only and hidden" seen_is ANN "RH (3)"
run_headless BOB "" note.txt ANN
check "after a delivery: read-only, hidden and archive" seen_is ANN "RHA (23)"

OUT=$(MAIL="$E2E_MAIL" "$UNHIDE_BIN" ANN); RC=$?
check "unhide: listed" [ "$OUT" = "$E2E_MAIL/ANN" ]
check "after unhide: neither read-only nor hidden, archive kept" seen_is ANN "A (20)"

# A client clears the archive bit: the program sees no new mail.
smb "setmode ANN -a" >/dev/null
check "setmode through the share" seen_is ANN " (80)"   # FILE_ATTRIBUTE_NORMAL: no bit set
run_headless ANN "Q" "?"
check "no new mail after the client's setmode: ends at once" [ "$RC" -eq 0 ]
check "no new mail after the client's setmode: no mailbox shown" eval '! grep -q "Lunch" <<<"$OUT"'

# A rewrite keeps the creation time a client sees.
BORN=$(created ANN)
run_headless BOB "" note.txt ANN
run_headless ANN "DQ"
check "the mailbox was rewritten (one message deleted)" [ "$(grep -c Lunch "$E2E_MAIL/ANN")" -eq 1 ]
check "after the rewrite: read-only and hidden" seen_is ANN "RH (3)"
check "after the rewrite: the creation time a client sees is kept" [ "$(created ANN)" = "$BORN" ]
finish
