#pragma once
// How a path inside the mail directory is reached. In the shared-group
// set-up a path is a path. In the private set-up (the program runs
// set-group-ID to the mail group) the mail directory is opened once and
// checked; from then on every one of its files is reached through that
// descriptor by a bare name without following links, so nothing done to
// the path after the check (a link swapped in, a directory renamed) can
// lead the program's group rights anywhere else. A path outside the mail
// directory is refused with EACCES while the group rights are held: a file
// the user names is opened inside a UserRights scope (Privilege.h), where
// every path is again a plain path and the user's own rights apply.
//
// Every file function of platform/ goes through the calls below; each takes
// the arguments of its system call and answers as it does (-1 and errno).

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// A path as the *at system calls take it: the directory descriptor and the
// name in it (AT_FDCWD and the path itself where nothing is mapped). Err is
// set when the path may not be reached at all.
struct AtPath {
    int Dir = AT_FDCWD;
    std::string Name;
    int Err = 0;
};
AtPath Locate(const std::string& path);

// Opens Dir (a path ending in "/") as the private mail directory and checks
// that only root can have made it: a directory of owner root and of the
// program's effective group, with no access for others. Empty when it is
// open; otherwise what is wrong, for the user, naming the variable that
// gave the path. Called once at start-up.
std::string OpenPrivateMailDirectory(const std::string& dir, const std::string& variable);
// True once the private mail directory is open.
bool PrivateMailDirectory();
// Tests only: a private run on an open directory descriptor (taken over),
// without the ownership checks; -1 ends it.
void UsePrivateMailDirectoryForTest(const std::string& dir, int fd);

namespace at {

// Adds O_CLOEXEC always, and O_NOFOLLOW inside the private mail directory.
int Open(const std::string& path, int flags, mode_t mode = 0);
// Follow: whether a final symbolic link is followed (never inside the
// private mail directory).
int Stat(const std::string& path, struct stat& st, bool follow);
int Unlink(const std::string& path);
// Flags as renameat2 takes them (RENAME_EXCHANGE, RENAME_NOREPLACE).
int Rename(const std::string& from, const std::string& to, unsigned flags = 0);
int Link(const std::string& from, const std::string& to);
// Gives the file that Source names through /proc/self/fd (a file of this
// process, perhaps without a name) the name To.
int LinkDescriptor(const std::string& source, const std::string& to);
int RemoveDirectory(const std::string& path);
// Sets the permission bits without following a symbolic link.
int Chmod(const std::string& path, mode_t mode);
// Extended attributes of the file itself, never of what a link names.
ssize_t GetXattr(const std::string& path, const char* name, void* value, size_t size);
int SetXattr(const std::string& path, const char* name, const void* value, size_t size);
// Opens a directory for listing.
int OpenDirectory(const std::string& path);

} // namespace at
} // namespace platform
