# A private smbd for the scripts that reach the mail directory through a
# Samba share: every directory of it in the scratch directory, listening
# only on ADDR and a free port. Source after common.sh.
#   smbd_prepare ADDR   the state directories, $SMB_DIR, $SMB_ADDR, $SMB_PORT
#   smbd_conf [LINES]   $SMB_DIR/smb.conf: the [global] section and the
#                       share [mail] of the mail directory as README defines
#                       it (guests let in as root), LINES added to the share
#   smbd_start          starts smbd on $SMB_DIR/smb.conf ($SMBD is its pid); skips the
#                       script, saying why, when it cannot listen
#   smb COMMANDS        smbclient on the share [mail]
#   seen_is NAME ATTRS  a client sees these attributes on NAME ("RHA (23)")

smbd_prepare() {
    local tool
    for tool in smbd smbclient; do
        command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin"
        command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps installs samba and smbclient)"; finish; }
    done
    SMB_ADDR=$1
    SMB_DIR="$E2E_WORK/smb"
    mkdir -p "$SMB_DIR"/{lock,state,cache,pid,private,ncalrpc,log}
    SMB_CONF="$SMB_DIR/smb.conf"
    SMB_PORT=$(python3 -c 'import socket, sys; s = socket.socket(); s.bind((sys.argv[1], 0)); print(s.getsockname()[1])' "$SMB_ADDR")
}

smbd_conf() {
    cat >"$SMB_DIR/smb.conf" <<CONF
[global]
  server role = standalone server
  interfaces = $SMB_ADDR/8
  bind interfaces only = yes
  disable netbios = yes
  smb ports = $SMB_PORT
  lock directory = $SMB_DIR/lock
  state directory = $SMB_DIR/state
  cache directory = $SMB_DIR/cache
  pid directory = $SMB_DIR/pid
  private dir = $SMB_DIR/private
  ncalrpc dir = $SMB_DIR/ncalrpc
  log file = $SMB_DIR/log/%m
  passdb backend = tdbsam:$SMB_DIR/private/passdb.tdb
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
  map archive = no
  map hidden = no
  map system = no
  map readonly = no
  oplocks = no
  level2 oplocks = no
  create mask = 0660
  directory mask = 2770
${1:-}
CONF
}

smbd_listening() {
    python3 -c 'import socket, sys; socket.create_connection((sys.argv[1], int(sys.argv[2])), 0.2)' \
        "$SMB_ADDR" "$SMB_PORT" 2>/dev/null
}

# smbd makes its own session (so it is started neither as a session leader
# nor with --no-process-group, which would have it signal this script's
# whole group on stopping); the caller's trap stops it by its process id.
smbd_start() {
    smbd --foreground -s "$SMB_CONF" >"$SMB_DIR/smbd.out" 2>&1 &
    SMBD=$!
    if ! wait_until smbd_listening; then
        echo "skipped: smbd cannot start here:"; cat "$SMB_DIR/smbd.out" "$SMB_DIR"/log/* 2>/dev/null | tail -5; finish
    fi
}

smb() { smbclient "//$SMB_ADDR/mail" -p "$SMB_PORT" -N -s "$SMB_CONF" -c "$1" 2>&1; }
seen() { smb "allinfo $1" | sed -n 's/^attributes: //p'; }
seen_is() {
    local now; now=$(seen "$1")
    [ "$now" = "$2" ] || { echo "--- $1 shows [$now], expected [$2]"; return 1; }
}
