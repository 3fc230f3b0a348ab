#!/usr/bin/env python3
"""Login sessions for the end-to-end tests, as a login program makes them.

  sessions.py login USER LINE PID     appends a user-process record to
                                      /run/utmp and prints its slot
  sessions.py logout SLOT             marks the record of SLOT as ended
  sessions.py terminal USER LOG READY opens a pseudo-terminal, gives it to
                                      USER (group tty, mode 620, as a login
                                      does), records a session on it, writes
                                      "LINE SLOT" to READY and copies
                                      everything written to it into LOG
                                      until killed

The records use the glibc layout of struct utmp on Linux (384 bytes).
"""
import fcntl
import grp
import os
import pwd
import struct
import sys
import time
import tty

UTMP = "/run/utmp"
RECORD = struct.Struct("hi32s4s32s256shhiii4i20s")
USER_PROCESS = 7
DEAD_PROCESS = 8
assert RECORD.size == 384


def login(user, line, pid):
    now = time.time()
    record = RECORD.pack(USER_PROCESS, pid, line.encode(), line[-4:].encode(), user.encode(), b"", 0, 0,
                         0, int(now), 0, 0, 0, 0, 0, b"")
    with open(UTMP, "ab") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        f.write(record)
        f.flush()
        slot = f.tell() // RECORD.size
    os.chmod(UTMP, 0o644)
    return slot


def logout(slot):
    with open(UTMP, "r+b") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        f.seek((slot - 1) * RECORD.size)
        fields = list(RECORD.unpack(f.read(RECORD.size)))
        fields[0] = DEAD_PROCESS
        f.seek((slot - 1) * RECORD.size)
        f.write(RECORD.pack(*fields))


def terminal(user, log, ready):
    master, slave = os.openpty()
    tty.setraw(slave)
    name = os.ttyname(slave)
    os.chown(name, pwd.getpwnam(user).pw_uid, grp.getgrnam("tty").gr_gid)
    os.chmod(name, 0o620)
    line = name[len("/dev/"):]
    slot = login(user, line, os.getpid())
    with open(ready + ".tmp", "w") as f:
        f.write("%s %d\n" % (line, slot))
    os.rename(ready + ".tmp", ready)
    with open(log, "ab", buffering=0) as out:
        while True:
            data = os.read(master, 4096)
            if not data:
                break
            out.write(data)


def main(args):
    if args[0] == "login":
        print(login(args[1], args[2], int(args[3])))
    elif args[0] == "logout":
        logout(int(args[1]))
    elif args[0] == "terminal":
        terminal(args[1], args[2], args[3])
    else:
        sys.exit("unknown command " + args[0])


if __name__ == "__main__":
    main(sys.argv[1:])
