#!/usr/bin/env bash
# A Samba share of the mail directory shows DOS and Windows clients the
# attributes this program keeps, and this program sees what they change:
# a private smbd on 127.0.0.1 and a free high port, every directory of it in
# the scratch directory, the share defined as README says.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1

for tool in smbd smbclient; do
    command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin"
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps installs samba and smbclient)"; finish; }
done

S="$E2E_WORK/smb"
mkdir -p "$S"/{lock,state,cache,pid,private,ncalrpc,log}
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$S/smb.conf" <<CONF
[global]
  server role = standalone server
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  smb ports = $PORT
  lock directory = $S/lock
  state directory = $S/state
  cache directory = $S/cache
  pid directory = $S/pid
  private dir = $S/private
  ncalrpc dir = $S/ncalrpc
  log file = $S/log/%m
  passdb backend = tdbsam:$S/private/passdb.tdb
  map to guest = Bad User
  guest account = nobody
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
[mail]
  path = $E2E_MAIL
  read only = no
  guest ok = yes
  force user = root
  store dos attributes = yes
  ea support = yes
  map archive = no
  map hidden = no
  map system = no
  map readonly = no
  create mask = 0660
  directory mask = 2770
CONF

# smbd makes its own session (so it is started neither as a session leader
# nor with --no-process-group, which would have it signal this script's
# whole group on stopping); it is stopped by its process id.
smbd --foreground -s "$S/smb.conf" >"$S/smbd.out" 2>&1 &
SMBD=$!
trap 'kill "$SMBD" 2>/dev/null; wait "$SMBD" 2>/dev/null; e2e_cleanup' EXIT
listening() { python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2)' "$PORT" 2>/dev/null; }
if ! wait_until listening; then
    echo "skipped: smbd cannot start here:"; cat "$S/smbd.out" "$S"/log/* 2>/dev/null | tail -5; finish
fi

smb() { smbclient "//127.0.0.1/mail" -p "$PORT" -N -s "$S/smb.conf" -c "$1" 2>&1; }
# The attributes a client sees, as smbclient shows them ("RHA (23)").
seen() { smb "allinfo $1" | sed -n 's/^attributes: //p'; }
created() { smb "allinfo $1" | sed -n 's/^create_time: *//p'; }
seen_is() {
    local now; now=$(seen "$1")
    [ "$now" = "$2" ] || { echo "--- $1 shows [$now], expected [$2]"; return 1; }
}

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
