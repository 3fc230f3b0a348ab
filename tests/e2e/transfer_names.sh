#!/usr/bin/env bash
# A file whose name is longer than the message has room for, headless: FRED
# sends newcomer-ann.txt to ANN and is told the name it will be offered
# under; ANN is offered newcomer.txt (the extension kept, the stem cut) and
# receives the file under it. A name that fits arrives as it is.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

M=$E2E_MAIL
W=$E2E_WORK
mkdir -p "$W/a"
for b in ANN FRED; do : >"$M/$b"; set_attr "$M/$b" 3; done
printf 'Welcome to the group\n' >"$W/newcomer-ann.txt"
printf 'Short and sweet\n' >"$W/short.txt"

# send_file NAME: FRED sends the file NAME of the work directory to ANN
# (Send, the flags with T, the file after the offered directory, a line of
# text), then quits.
send_file() {
    run_headless fred "s\x19ann\rWelcome\rt\r$1\rSee the file.\x1b q"
}
transfer_line() { sed -n '6p' "$M/ANN" | tr -d '\r'; }

send_file newcomer-ann.txt
check "long name: sent (exit $RC)" [ "$RC" -eq 0 ]
check "long name: FRED is told the offered name" \
    grep -qxF "The file will be offered to ANN as newcomer.txt: its name is too long." <<<"$OUT"
check "long name: the transfer line holds the offered name [$(transfer_line)]" \
    eval '[[ "$(transfer_line)" =~ ^[0-9A-F]{8}\.TMF\ newcomer\.txt$ ]]'

: >"$M/FRED"
run_headless ann '\r q' "/D$W/a"
check "long name: ANN reads (exit $RC)" [ "$RC" -eq 0 ]
check "long name: ANN is offered newcomer.txt" grep -qF "FRED has sent the file newcomer.txt to you." <<<"$OUT"
check "long name: ANN has the file under that name" cmp "$W/a/newcomer.txt" "$W/newcomer-ann.txt"
check "long name: nothing else in ANN's directory" [ "$(ls -A "$W/a")" = newcomer.txt ]

: >"$M/ANN"
send_file short.txt
check "short name: sent (exit $RC)" [ "$RC" -eq 0 ]
check "short name: nothing to tell" eval '! grep -qF "will be offered" <<<"$OUT"'
check "short name: the transfer line holds it whole" eval '[[ "$(transfer_line)" == *.TMF\ short.txt ]]'

finish
