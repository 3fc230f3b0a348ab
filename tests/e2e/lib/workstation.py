#!/usr/bin/python3
"""A workstation of this mail system's DOS version, without NetWare, on an
SMB share of the mail directory: it locks a mailbox with a lock file made
by create-new and judged by the time of day in its entry, clears
read-only, hidden and system, appends one message where the file's text
ends, protects the mailbox again and deletes the lock file, each step over the wire (libsmbclient for the
files, smbclient for the attributes: libsmbclient's attribute calls cannot
clear every bit, and its getxattr fails). The lock file is inspected through
an open that denies every other opener, as the DOS version's is; Python's
binding cannot ask for that, so that one open goes to libsmbclient itself.

  workstation.py [--offset SECONDS] SERVER PORT CONF USER send NAME SUBJECT BODY [RETRIES]
  workstation.py [--offset SECONDS] SERVER PORT CONF USER lock NAME

send prints what the DOS version prints on the addressee's status line and
ends with 0 when delivered, 8 when the lock could not be had (after RETRIES
more tries, 50 ms apart, as a user who sends again), 1 on a failure. lock
makes NAME's lock file with an entry and leaves it (a workstation that holds
it, or stopped while it did). --offset puts the workstation's clock that far
from the server's.
"""

import ctypes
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


SHAREMODE_DENY_ALL = 1
AUTH = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int,
                        ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int)


def fill(buffer, size, text):
    data = text.encode()[:size - 1] + b"\0"
    ctypes.memmove(buffer, data, len(data))


@AUTH
def guest(server, share, workgroup, wglen, user, userlen, password, pwlen):
    fill(workgroup, wglen, "WORKGROUP")
    fill(user, userlen, "guest")
    fill(password, pwlen, "")


class DenyAll:
    """A libsmbclient context whose opens deny every other opener."""

    def __init__(self):
        lib = ctypes.CDLL("libsmbclient.so.0", use_errno=True)
        lib.smbc_new_context.restype = ctypes.c_void_p
        lib.smbc_init_context.restype = ctypes.c_void_p
        lib.smbc_init_context.argtypes = [ctypes.c_void_p]
        for setter in ("smbc_setFunctionAuthData", "smbc_setOptionOpenShareMode"):
            getattr(lib, setter).argtypes = [ctypes.c_void_p, ctypes.c_void_p if setter.endswith("Data") else ctypes.c_int]
        self.ctx = lib.smbc_new_context()
        lib.smbc_setFunctionAuthData(self.ctx, ctypes.cast(guest, ctypes.c_void_p))
        lib.smbc_setOptionOpenShareMode(self.ctx, SHAREMODE_DENY_ALL)
        if not lib.smbc_init_context(self.ctx):
            raise OSError(ctypes.get_errno(), "libsmbclient did not start")
        def function(name, restype, *argtypes):
            getter = getattr(lib, "smbc_getFunction" + name)
            getter.restype = ctypes.c_void_p
            getter.argtypes = [ctypes.c_void_p]
            return ctypes.CFUNCTYPE(restype, ctypes.c_void_p, *argtypes, use_errno=True)(getter(self.ctx))
        self.open_fn = function("Open", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_uint)
        self.read_fn = function("Read", ctypes.c_ssize_t, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
        self.write_fn = function("Write", ctypes.c_ssize_t, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t)
        self.lseek_fn = function("Lseek", ctypes.c_long, ctypes.c_void_p, ctypes.c_long, ctypes.c_int)
        self.close_fn = function("Close", ctypes.c_int, ctypes.c_void_p)

    def open(self, url):
        """The open file, or None when it cannot be opened (someone has it open)."""
        f = self.open_fn(self.ctx, url.encode(), os.O_RDWR, 0)
        return DenyAllFile(self, f) if f else None


class DenyAllFile:
    def __init__(self, owner, handle):
        self.owner, self.handle = owner, handle

    def read(self, count):
        buffer = ctypes.create_string_buffer(count)
        n = self.owner.read_fn(self.owner.ctx, self.handle, buffer, count)
        return buffer.raw[:max(n, 0)]

    def seek(self, offset):
        self.owner.lseek_fn(self.owner.ctx, self.handle, offset, os.SEEK_SET)

    def write(self, data):
        self.owner.write_fn(self.owner.ctx, self.handle, data, len(data))

    def close(self):
        self.owner.close_fn(self.owner.ctx, self.handle)


class Workstation:
    def __init__(self, server, port, conf, user, offset):
        self.server, self.port, self.conf, self.user, self.offset = server, port, conf, user, offset
        self.ctx = smbc.Context()
        self.ctx.functionAuthData = lambda *_: ("WORKGROUP", "guest", "")
        self.url = "smb://%s:%s/mail/" % (server, port)
        self.deny_all = DenyAll()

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
        f = self.deny_all.open(lock_name)
        if f is None:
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
