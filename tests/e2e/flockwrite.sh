#!/usr/bin/env bash
# A file system whose exclusive flock needs a file opened for writing, as
# NFS has it (it keeps flock as a lock the server holds): a stand-in
# library refuses LOCK_EX on a regular file opened only for reading, as
# such a client does. A lock file with a second name that nobody holds is
# still swapped out, and a receive's leftover name of a killed run is still
# swept.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

if [ "${DIRMAIL_SANITIZE:-OFF}" = ON ]; then
    echo "skipped: a preloaded library does not go with the sanitizers' runtime"
    finish
fi
command -v cc >/dev/null || { echo "skipped: no C compiler for the stand-in library"; finish; }
W="$E2E_WORK"
M="$E2E_MAIL"
cat >"$W/flock.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

int flock(int fd, int op) {
    static int (*real)(int, int);
    if (!real) real = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    struct stat st;
    int mode = fcntl(fd, F_GETFL);
    if ((op & LOCK_EX) && mode >= 0 && (mode & O_ACCMODE) == O_RDONLY && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        errno = EBADF;
        return -1;
    }
    return real(fd, op);
}
C
cc -shared -fPIC -o "$W/flock.so" "$W/flock.c" -ldl || { echo "skipped: the stand-in library does not build"; finish; }
: >"$W/probe"
check "the stand-in refuses an exclusive flock on a file opened for reading" \
    eval '! LD_PRELOAD="$W/flock.so" python3 -c "import fcntl, os, sys; fcntl.flock(os.open(sys.argv[1], os.O_RDONLY), fcntl.LOCK_EX | fcntl.LOCK_NB)" "$W/probe" 2>/dev/null'
run() { LD_PRELOAD="$W/flock.so" MAIL="$M" ID="$1" "$MAIL_BIN" "${@:2}"; }
TODAY=$(stamp)
for box in ANN BOB; do : >"$M/$box"; set_attr "$M/$box" 3; done

# A lock file that is a second name of a file elsewhere, flock free.
printf 'not a lock, a file of its own\n' >"$W/elsewhere"
ln "$W/elsewhere" "$M/BOB.LOK"
printf 'hello\n' >"$W/note.txt"
OUT=$(cd "$W" && run ann note.txt BOB </dev/null 2>&1); RC=$?
check "linked lock: the send is delivered (rc $RC)" [ "$RC" -eq 0 ]
check "linked lock: BOB has the message" grep -q hello "$M/BOB"
check "linked lock: the file elsewhere untouched" same_bytes "$W/elsewhere" < <(printf 'not a lock, a file of its own\n')
check "linked lock: its lock name gone" [ ! -e "$M/BOB.LOK" ]

# A receive killed while it wrote under a name of its own left that name.
mkdir "$W/rcv"
printf 'part of a file a killed receive wrote\n' >"$W/rcv/.dirmail-0000BEEF.TMP"
touch -d '-2 minutes' "$W/rcv/.dirmail-0000BEEF.TMP"
printf 'the bytes sent\n' >"$M/0BADC0DE.TMF"
set_attr "$M/0BADC0DE.TMF" 6
message "JOE ANN" "$TODAY" TU "File" "0BADC0DE.TMF data.txt" "Take this" >"$M/ANN"
set_attr "$M/ANN" $((0x23))
OUT=$(cd "$W/rcv" && printf '\rQ' | run ann 2>&1)
check "leftover: the file received" same_bytes "$W/rcv/data.txt" < <(printf 'the bytes sent\n')
check "leftover: swept" [ ! -e "$W/rcv/.dirmail-0000BEEF.TMP" ]

finish
