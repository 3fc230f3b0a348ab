#!/usr/bin/env bash
# Which parameters beginning with "/" are switches, headless, as scripts and
# cron call the program: "/?", "/" and one letter, and "/D" with a directory
# (joined to it, or as the next parameter) are switches; every other
# parameter beginning with "/" is the file to send, whether it exists or
# not. Each case: the exit code, what ANN received, the error line.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

M=$E2E_MAIL
W=$E2E_WORK
mkdir -p "$W/tmp"
printf 'from the work directory\n' >"$W/note.txt"
printf 'from tmp\n' >"$W/tmp/note.txt"
printf 'the absolute one\n' >"$W/x"
REL=${W#/tmp/}   # the work directory as seen from /tmp
ROOTREL=${W#/}   # ... and from /

last_body() { summary "$M/ANN" | tail -n 1 | cut -d'|' -f6; }
# err_is TEXT: standard error holds TEXT (is empty for ""); shows it if not.
err_is() {
    if [ -n "$1" ]; then grep -qF -- "$1" "$W/err" && return 0
    else [ ! -s "$W/err" ] && return 0; fi
    echo "--- standard error:"; cat "$W/err"; return 1
}

# t NAME CODE BODY ERROR -- ARGS...: runs FRED in the work directory with
# standard input from $IN (a file; /dev/null unless set). BODY is what ANN
# must have received last ("" for nothing new), ERROR a text standard error
# must hold ("" for an empty one).
t() {
    local name=$1 code=$2 body=$3 error=$4; shift 5
    rm -f "$M/ANN"; : >"$M/ANN"
    (cd "$W" && MAIL="$M" ID=fred "$MAIL_BIN" "$@" <"${IN:-/dev/null}" >"$W/out" 2>"$W/err")
    local rc=$?
    check "$name: exit code $rc, expected $code" [ "$rc" -eq "$code" ]
    if [ -n "$body" ]; then
        check "$name: ANN got [$(last_body)], expected [$body]" [ "$(last_body)" = "$body" ]
    else
        check "$name: ANN got nothing" [ ! -s "$M/ANN" ]
    fi
    check "$name: standard error" err_is "$error"
    IN=""
}

: >"$M/ANN"
t "/X" 7 "" "Error 7: Invalid switch  /X" -- /X note.txt ann
printf 'q' >"$W/q.keys"
IN=$W/q.keys
t "/?" 0 "" "" -- /? note.txt ann
check "/?: the syntax page" grep -qF "Syntax:" "$W/out"
t "/Dtmp" 0 "from tmp" "" -- /Dtmp note.txt ann
t "/D/tmp" 0 "from tmp" "" -- /D/tmp "$REL/tmp/note.txt" ann
t "/D/, the root" 0 "from tmp" "" -- /D/ "$ROOTREL/tmp/note.txt" ann
t "/d and the directory apart" 0 "from tmp" "" -- /d tmp note.txt ann
t "/D and an absolute directory apart" 0 "from tmp" "" -- --quiet /D "$W/tmp" note.txt ann
t "/D last" 6 "" $'Error 6: Invalid directory, ""\n/D must be followed by a directory' -- /D
t "/D and a missing directory" 6 "" "Error 6: Invalid directory, \"$W/none\"" -- /D "$W/none" note.txt ann
IN=$W/note.txt
t "/dev/stdin" 0 "from the work directory" "" -- --quiet /dev/stdin ann
t "/data/x missing" 4 "" "Error 4: /data/x does not exist, or is empty" -- --quiet /data/x ann
t "/tmp/x missing" 4 "" "Error 4: $W/none.txt does not exist, or is empty" -- --quiet "$W/none.txt" ann
t "/tmp/x present" 0 "the absolute one" "" -- --quiet "$W/x" ann
t "/tmp/x present, not quiet" 0 "the absolute one" "" -- "$W/x" ann

# /data/x present: in a mount namespace of its own, a root made of the
# host's directories with a /data of the test's.
if [ -e /data ]; then
    echo "note: this machine has a /data of its own; /data/x present is not tried"
elif ! unshare --mount --propagation private true 2>/dev/null; then
    echo "note: no mount namespace can be made here; /data/x present is not tried"
else
    R=$W/root
    mkdir -p "$R"
    : >"$M/ANN"
    unshare --mount --propagation private bash -c '
        R=$1 W=$2 M=$3 BIN=$4
        mount -t tmpfs tmpfs "$R" || exit 90
        for d in /*; do
            [ "$d" = /tmp ] || [ "$d" = /data ] && continue
            if [ -L "$d" ]; then ln -s "$(readlink "$d")" "$R$d"
            elif [ -d "$d" ]; then mkdir "$R$d" && mount --rbind "$d" "$R$d"; fi
        done
        mkdir -p "$R/tmp" "$R$W" "$R/data" && mount --bind "$W" "$R$W" || exit 90
        # The program itself may stand under /tmp too (a build there).
        B=${BIN%/*}
        [ -e "$R$BIN" ] || { mkdir -p "$R$B" && mount --bind "$B" "$R$B"; } || exit 90
        printf "from /data\n" >"$R/data/x"
        exec chroot "$R" env MAIL="$M" ID=fred "$BIN" --quiet /data/x ann
    ' bash "$R" "$W" "$M" "$(readlink -f "$MAIL_BIN")" </dev/null >"$W/out" 2>"$W/err"
    rc=$?
    if [ "$rc" -eq 90 ]; then
        echo "note: the namespace's root could not be made; /data/x present is not tried"
    else
        check "/data/x present: exit code $rc, expected 0" [ "$rc" -eq 0 ]
        check "/data/x present: standard error" err_is ""
        check "/data/x present: ANN got it" [ "$(last_body)" = "from /data" ]
    fi
fi

finish
