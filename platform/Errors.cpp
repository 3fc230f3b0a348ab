#include "platform/Errors.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/MailDirAt.h"

namespace platform {
namespace {

bool ParentMissing(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    struct stat st {};
    std::string parent = path.substr(0, slash);
    return at::Stat(parent, st, true) != 0 || !S_ISDIR(st.st_mode);
}

} // namespace

int DosErrorCode(int err, const std::string& path) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return ParentMissing(path) ? 3 : 2;
    case ENOTDIR: return 3;
    case ENAMETOOLONG: return 3;
    case EISDIR: return 2;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case EBUSY: case ETXTBSY: return 32;
    case ENOSPC: case EDQUOT: return 39;
    case EEXIST: return 80;
    case ErrSymbolicLink: case ErrFifo: case ErrDevice: case ErrSocket: return 5;
    default: return 31;   // general failure
    }
}

int NotRegularFileError(unsigned mode) {
    if (S_ISDIR(mode)) return EISDIR;
    if (S_ISLNK(mode)) return ErrSymbolicLink;
    if (S_ISFIFO(mode)) return ErrFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return ErrDevice;
    if (S_ISSOCK(mode)) return ErrSocket;
    return EINVAL;
}

std::string SystemWords(int err) {
    // In the form of the system's "Is a directory".
    switch (err) {
    case ErrSymbolicLink: return "Is a symbolic link";
    case ErrFifo: return "Is a FIFO";
    case ErrDevice: return "Is a device";
    case ErrSocket: return "Is a socket";
    default: break;
    }
    if (const char* words = ::strerrordesc_np(err)) return words;
    return "Unknown error " + std::to_string(err);
}

std::string DosErrorText(int err, const std::string& path) {
    return std::to_string(DosErrorCode(err, path)) + ": " + SystemWords(err);
}

void RaiseIoFailure(int err, const std::string& path) {
    throw IoFailure{DosErrorCode(err, path), err, path};
}

} // namespace platform
