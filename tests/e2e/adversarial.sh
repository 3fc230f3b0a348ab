#!/usr/bin/env bash
# A hostile or careless user of the shared mail directory: forged mailbox
# contents and hostile directory entries must never make a run write
# outside the mail directory, lose mail, hang or leave a lock behind.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
OUTSIDE="$E2E_WORK/outside"
mkdir -p "$OUTSIDE"

# A message forged as from ANN, with R, while ANN in the mail directory is a
# symbolic link to a file of FRED's outside it: the receipt must not be
# appended to that file.
printf 'private notes\n' >"$OUTSIDE/notes"
set_attr "$OUTSIDE/notes" 3   # read-only and hidden, as a Samba share may show it
ln -s "$OUTSIDE/notes" "$M/ANN"
message ANN "22 Dec 26  10:00" UR "Hello" "Body" >"$M/FRED"
run_headless FRED 'Q'
check "receipt: ended normally (rc $RC)" [ "$RC" -eq 0 ]
check "receipt: the file the link names is unchanged" \
    [ "$(cat "$OUTSIDE/notes")" = "private notes" ]
check "receipt: the file's attributes untouched ($(attr_of "$OUTSIDE/notes"))" \
    [ "$(attr_of "$OUTSIDE/notes")" = 3 ]
check "receipt: the link is still a link" [ -L "$M/ANN" ]
check "receipt: the mailbox says it could not be opened" grep -q "ANN - unable to open mailbox." <<<"$OUT"
check "receipt: no lock left" [ ! -e "$M/ANN.LOK" ]
rm -f "$M/ANN" "$M/FRED"

# FRED's mailbox replaced by a symbolic link while FRED reads: the end of
# the run must neither read the file it points to nor set its attributes.
printf 'private notes\n' >"$OUTSIDE/notes"
set_attr "$OUTSIDE/notes" 0
message ANN "22 Dec 26  10:00" U "Hello" "Body" >"$M/FRED"
( cd "$E2E_WORK" && { sleep 1; printf 'Q'; } | MAIL="$M" ID=FRED "$MAIL_BIN" >"$E2E_WORK/swap.out" 2>&1 ) &
sleep 0.3
rm -f "$M/FRED"; ln -s "$OUTSIDE/notes" "$M/FRED"
wait
check "swap: the run refused the link" grep -q "Unable to open mailbox file $M/FRED" "$E2E_WORK/swap.out"
check "swap: the file the link names is unchanged" [ "$(cat "$OUTSIDE/notes")" = "private notes" ]
check "swap: its attributes untouched ($(attr_of "$OUTSIDE/notes"))" [ "$(attr_of "$OUTSIDE/notes")" = 0 ]
rm -f "$M/FRED" "$M/FRED.LOK"

finish
