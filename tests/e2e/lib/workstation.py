#!/usr/bin/python3
"""A workstation of this mail system's DOS version, without NetWare, on an
SMB share of the mail directory: it locks a mailbox with a lock file made
by create-new and judged by the time of day in its entry, clears
read-only, hidden and system, appends one message where the file's text
ends, protects the mailbox again and deletes the lock file, each step over the wire (libsmbclient for the
files, smbclient for the attributes: libsmbclient's attribute calls cannot
clear every bit, and its getxattr fails).

  workstation.py [--offset SECONDS] SERVER PORT CONF USER send NAME SUBJECT BODY [RETRIES]
  workstation.py [--offset SECONDS] SERVER PORT CONF USER lock NAME

send prints what the DOS version prints on the addressee's status line and
ends with 0 when delivered, 8 when the lock could not be had (after RETRIES
more tries, 50 ms apart, as a user who sends again), 1 on a failure. lock
makes NAME's lock file with an entry and leaves it (a workstation that holds
it, or stopped while it did). --offset puts the workstation's clock that far
from the server's.
"""

import errno
import os
import subprocess
import sys
import time

import smbc

ATTEMPTS = 240
ENTRY_LIMIT = 79
SHORTEST_ENTRY = 18
LAST_BLOCK = 128
CTRL_Z = b"\x1a"


class Workstation:
    def __init__(self, server, port, conf, user, offset):
        self.server, self.port, self.conf, self.user, self.offset = server, port, conf, user, offset
        self.ctx = smbc.Context()
        self.ctx.functionAuthData = lambda *_: ("WORKGROUP", "guest", "")
        self.url = "smb://%s:%s/mail/" % (server, port)

    def now(self):
        return time.localtime(time.time() + self.offset)

    def time_text(self):
        return time.strftime("%H:%M:%S", self.now())

    def entry(self):
        return (self.time_text() + "  Locked by " + self.user).encode("cp437")[:ENTRY_LIMIT - 1] + b"\0"

    def attrs(self, spec, name):
        """An attribute control string applied over the share."""
        subprocess.run(["smbclient", "//%s/mail" % self.server, "-p", str(self.port), "-N", "-s", self.conf,
                        "-c", "setmode %s %s" % (name, spec)], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    # Create New File on the lock file, 240 times straight, then the
    # inspection of the entry it holds.
    def lock(self, name):
        lock_name = self.url + name + ".LOK"
        for _ in range(ATTEMPTS):
            try:
                f = self.ctx.open(lock_name, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o660)
            except smbc.ExistsError:
                continue
            except smbc.PermissionError:
                continue
            except smbc.NoEntryError:
                return False
            f.write(self.entry())
            f.close()
            return True
        try:
            f = self.ctx.open(lock_name, os.O_RDWR)
        except (smbc.NoEntryError, smbc.PermissionError):
            return False
        try:
            data = f.read(ENTRY_LIMIT)
            if len(data) > SHORTEST_ENTRY:
                nul = data.find(b"\0")
                entry = data[:nul + 1] if nul >= 0 else b""
            else:
                entry = b"  " + self.user.encode("cp437") + b"\0"
            if entry.find(b" " + self.user.encode("cp437") + b"\0", 1) >= 0:
                f.seek(0)
                f.write(self.entry())
                return True
            sys.stdout.write(entry[:-1].decode("cp437") + " " if entry else "")
            if len(data) < 3 or data[2:3] != b":":
                return False
            held = minutes_of_day(entry)
            now = minutes_of_day(self.time_text().encode())
            if held - 5 <= now <= held + 5:
                return False
            sys.stdout.write("- Old lock cleared")
            f.seek(0)
            f.write(self.entry())
            return True
        finally:
            f.close()

    # The DOS version ignores a failed delete, which leaves its lock file to
    # stand for five minutes when another workstation had it open just then
    # to read its entry; the client tries again for a while, so that a run
    # of many workstations shows everything else.
    def unlock(self, name):
        for _ in range(200):
            try:
                self.ctx.unlink(self.url + name + ".LOK")
                return
            except smbc.NoEntryError:
                return
            except RuntimeError as e:
                if e.args[0] != errno.EBUSY:
                    raise
                time.sleep(0.01)

    def message(self, to, subject, body):
        stamp = time.strftime("%H:%M - %A, ", self.now()) + time.strftime("%d %b %y", self.now()).lstrip("0")
        lines = [self.user + " " + to, stamp, "", "UV4.2", subject] + body + ["\f"]
        return "".join(line + "\r\n" for line in lines).encode("cp437")

    # A DOS text append: the file's data ends at a Ctrl-Z in its last 128
    # bytes, and what is written goes there.
    def append(self, name, data):
        f = self.ctx.open(self.url + name, os.O_RDWR | os.O_CREAT, 0o660)
        try:
            size = f.fstat()[6]
            start = max(0, size - LAST_BLOCK)
            f.seek(start)
            tail = f.read(size - start) if size > start else b""
            at = tail.find(CTRL_Z)
            end = start + at if at >= 0 else size
            if size > end + len(data):
                raise OSError(errno.EOPNOTSUPP, "the share gives no way to shorten the file")
            f.seek(end)
            f.write(data)
        finally:
            f.close()

    def send(self, to, subject, body, retries):
        sys.stdout.write(to + " ")
        for attempt in range(retries + 1):
            if self.lock(to):
                break
            if attempt == retries:
                print("- mailbox locked.")
                return 8
            time.sleep(0.05)
        try:
            self.attrs("-rhs", to)
            self.append(to, self.message(to, subject, body))
            self.attrs("+rh", to)
        finally:
            self.unlock(to)
        print()
        return 0


def minutes_of_day(text):
    if len(text) < 5:
        return 0
    d = [(c - ord("0")) & 0xFF for c in text[:5]]
    return (10 * d[0] + d[1]) * 60 + 10 * d[3] + d[4]


def main(argv):
    offset = 0
    if argv[:1] == ["--offset"]:
        offset, argv = int(argv[1]), argv[2:]
    server, port, conf, user, command, name = argv[:6]
    ws = Workstation(server, int(port), conf, user.upper(), offset)
    if command == "lock":
        return 0 if ws.lock(name) else 8
    subject, body = argv[6], argv[7].split("/")
    retries = int(argv[8]) if len(argv) > 8 else 0
    try:
        return ws.send(name, subject, body, retries)
    except (OSError, RuntimeError, smbc.SmbError, subprocess.CalledProcessError) as e:
        print("- unable to finish writing to mailbox. (%s)" % e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
