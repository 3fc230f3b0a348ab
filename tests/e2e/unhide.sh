#!/usr/bin/env bash
# unhide against a real mail directory: the listing, the attributes it leaves,
# and its exit code in every case.
set -u
unset DIRMAIL   # each check names the directory itself

: "${UNHIDE_BIN:?UNHIDE_BIN must name the unhide binary}"
command -v python3 >/dev/null || { echo "python3 is needed to read extended attributes"; exit 1; }

work=$(mktemp -d /tmp/unhide-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
mail="$work/mail box"   # a blank inside the path is part of it
mkdir -p "$mail/SUBDIR"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# setattr FILE HEXBYTES / getattr FILE: the raw user.DOSATTRIB value in hex.
setattr() { python3 -c 'import os,sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", bytes.fromhex(sys.argv[2]))' "$1" "$2"; }
getattr() {
    python3 -c '
import os, sys
try: print(os.getxattr(sys.argv[1], "user.DOSATTRIB").hex())
except OSError: print("none")' "$1"
}

ctime=00803ed5deb19d01
for f in ANN BOB CLUB.LST zed; do printf 'From: X\r\n' >"$mail/$f"; done
printf 'x' >"$work/OUTSIDE"
setattr "$mail/ANN" "0000050005000000110000002300000$ctime"0   # fixed below
setattr "$mail/ANN" "000005000500000011000000230000${ctime}"
setattr "$mail/BOB" "307832370000"          # text form "0x27", NUL padded
setattr "$mail/SUBDIR" "3078330000"         # "0x3"
setattr "$work/OUTSIDE" "3078330000"
ln -s "$work/OUTSIDE" "$mail/LINK"

# check NAME EXPECTED_OUTPUT [ARGS...]: runs with the current MAIL setting.
check() {
    local name=$1 expected=$2; shift 2
    local out rc
    out=$("$UNHIDE_BIN" "$@"; echo "rc=$?")
    [ "$out" = "$expected"$'\n'"rc=0" ] || [ "$out" = "${expected}rc=0" ] ||
        fail "$name: got [$out], wanted [$expected] and exit code 0"
}

# With a mask, only the matching file changes.
MAIL="$mail" check "mask" "$mail/BOB" bob
[ "$(getattr "$mail/BOB")" = "3078323000" ] || fail "BOB after mask: $(getattr "$mail/BOB")"
[ "$(getattr "$mail/ANN")" = "000005000500000011000000230000${ctime}" ] || fail "ANN changed by mask bob"

# Default mask, MAIL with blanks and a trailing slash: sorted listing of regular files.
listing="$mail/ANN
$mail/BOB
$mail/CLUB.LST
$mail/zed"
MAIL="  $mail//  " check "default mask" "$listing"
[ "$(getattr "$mail/ANN")" = "000005000500000011000000200000${ctime}" ] ||
    fail "ANN keeps archive and creation time: $(getattr "$mail/ANN")"
[ "$(getattr "$mail/CLUB.LST")" = "none" ] || fail "CLUB.LST had nothing to clear: $(getattr "$mail/CLUB.LST")"
[ "$(getattr "$mail/SUBDIR")" = "3078330000" ] || fail "SUBDIR changed"
[ "$(getattr "$work/OUTSIDE")" = "3078330000" ] || fail "file behind the link changed"

# Without the trailing slash, and with extra parameters ignored: the same lines.
MAIL="$mail" check "no trailing slash" "$listing" '*.*' ignored

# A mask cannot leave the mail directory.
MAIL="$mail" check "mask outside" "" ../OUTSIDE
[ "$(getattr "$work/OUTSIDE")" = "3078330000" ] || fail "OUTSIDE changed through the mask"

# Missing directory: nothing written.
MAIL="$work/none" check "missing directory" ""

# MAIL unset or blank: the message with its line end on standard error,
# nothing on standard output, code 3.
out=$(env -u MAIL "$UNHIDE_BIN" 2>"$work/err"; echo "rc=$?")
[ "$out" = "rc=3" ] || fail "unset MAIL: $out"
[ "$(od -An -c "$work/err" | tr -d ' \n')" = "EnvironmentvariableMAILisnotset.\\nSetDIRMAILtothemaildirectory.\\n" ] ||
    fail "unset MAIL: standard error holds [$(cat -A "$work/err")]"
out=$(MAIL="   " "$UNHIDE_BIN" 2>&1; echo "|rc=$?")
[ "$out" = "Environment variable MAIL is not set.
Set DIRMAIL to the mail directory.
|rc=3" ] || fail "blank MAIL: $out"

# DIRMAIL comes first; a DIRMAIL that holds nothing never falls back to MAIL.
DIRMAIL="$mail" MAIL="$work/none" check "DIRMAIL before MAIL" "$mail/BOB" bob
out=$(DIRMAIL=" " MAIL="$mail" "$UNHIDE_BIN" 2>&1; echo "|rc=$?")
[ "$out" = "Environment variable DIRMAIL is empty.
|rc=3" ] || fail "blank DIRMAIL: $out"

# --help and --version are never masks; they need no MAIL.
out=$(env -u MAIL "$UNHIDE_BIN" --help 2>&1; echo "rc=$?")
[[ "$out" == "Usage: dirmail-unhide [MASK]"*"rc=0" ]] || fail "--help: $out"
out=$(env -u MAIL "$UNHIDE_BIN" --version 2>&1; echo "rc=$?")
[ "$out" = "Unhide v4.2 (dirmail ${DIRMAIL_VERSION:?})
rc=0" ] || fail "--version: $out"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "unhide: all checks passed"
