/*
 * Finds out what a directory's file system supports by doing each operation on scratch files and
 * checking the result, not just the return code. One scratch file is created first, and its
 * descriptor serves the attribute and flock trials. After it is closed, the link, rename and
 * exchange trials work on names alone, each relying on the state the one before left behind. The
 * scratch names are unlinked at the end whatever the trials gave.
 */
#include "platform/FileSystemProbe.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/DosAttrib.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

// Eight hex digits: the process id, a count, and which of the three files.
std::string ScratchName(const std::string& directory, unsigned count, int index) {
    // Process id 74565 (hex 12345) with count 0 and index 1 gives 12345001. The masks keep the
    // name at eight digits, so different processes can arrive at the same one.
    char name[32];
    std::snprintf(name, sizeof name, "%05X%02X%X", static_cast<unsigned>(::getpid()) & 0xFFFFF, count & 0xFF,
                  static_cast<unsigned>(index));
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    return path + name + std::string(ProbeExtension);
}

UniqueFd CreateScratch(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
}

bool XattrKept(int fd) {
    static constexpr char Value[] = "0x20";
    if (::fsetxattr(fd, DosAttribXattrName, Value, sizeof Value, 0) != 0) return false;
    char back[sizeof Value] = {};
    // The size includes the terminating zero, so five bytes must come back unchanged.
    return ::fgetxattr(fd, DosAttribXattrName, back, sizeof back) == sizeof Value &&
           std::string_view(back, sizeof back) == std::string_view(Value, sizeof Value);
}

bool FlockExcludes(const std::string& path, int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    // A flock belongs to the open file description, so a second open of the file competes with the
    // first even within one process. A duplicated descriptor would share the lock and prove
    // nothing.
    UniqueFd second(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return second && ::flock(second.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool LinkWorks(const std::string& path, const std::string& link) {
    if (::link(path.c_str(), link.c_str()) != 0) return false;
    struct stat a {}, b {};
    // Both names must show the same inode, and the link count must have risen from 1 to 2.
    return ::lstat(path.c_str(), &a) == 0 && ::lstat(link.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
           a.st_nlink == 2;
}

// A second file renamed over the first must leave the first name on it.
bool RenameReplaces(const std::string& path, const std::string& other) {
    UniqueFd fd = CreateScratch(other);
    if (!fd) return false;
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) return false;
    fd.reset();
    if (::rename(other.c_str(), path.c_str()) != 0) return false;
    struct stat after {};
    return ::lstat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino;
}

bool UnnamedWorks(const std::string& directory) {
    // The file has no name, so closing the temporary descriptor at once leaves nothing to remove.
    return static_cast<bool>(UniqueFd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)));
}

// Two files swapped must each carry the other's name.
bool ExchangeWorks(const std::string& path, const std::string& other) {
    // Needs the name other to be free, because the create is exclusive. A successful
    // RenameReplaces has just moved that file away.
    UniqueFd fd = CreateScratch(other);
    struct stat before {}, after {};
    if (!fd || ::fstat(fd.get(), &before) != 0) return false;
    if (::renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) return false;
    return ::lstat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino && ::lstat(other.c_str(), &after) == 0;
}

} // namespace

FileSystemAbilities ProbeFileSystem(const std::string& directory) {
    FileSystemAbilities found;
    std::string scratch, link, other;
    UniqueFd fd;
    // A name that happens to be taken is no failure of the file system.
    for (unsigned count = 0; count < 16 && !fd; ++count) {
        scratch = ScratchName(directory, count, 0);
        link = ScratchName(directory, count, 1);
        other = ScratchName(directory, count, 2);
        fd = CreateScratch(scratch);
        // Only a taken name is worth another count; a different error would most likely repeat,
        // and errno must survive for CreateError.
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) {
        found.CreateError = errno;
        return found;
    }
    found.ExtendedAttributes = XattrKept(fd.get());
    found.Flock = FlockExcludes(scratch, fd.get());
    // Closing also drops the flock taken by FlockExcludes.
    fd.reset();
    found.HardLinks = LinkWorks(scratch, link);
    found.RenameOver = RenameReplaces(scratch, other);
    // Skipped when the plain rename failed, as the second scratch file may then still hold its
    // name.
    found.Exchange = found.RenameOver && ExchangeWorks(scratch, other);
    found.UnnamedFiles = UnnamedWorks(directory);
    // Some of these names may not exist by now; unlink then merely fails, and the result is not
    // looked at.
    for (const std::string* path : {&scratch, &link, &other}) ::unlink(path->c_str());
    return found;
}

} // namespace platform
