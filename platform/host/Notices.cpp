/*
 * Puts a short notice on users' terminals, either directly or through a helper program. On the
 * direct way WriteNotices turns connections into session records, and WriteTo checks, opens and
 * writes each terminal, with the saved group raised only around the open. On the other way
 * NoticeHelperPath finds the helper and RunHelper runs it under a time limit. NoticeBytes prepares
 * the text for the direct way.
 */
#include "platform/host/Notices.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/host/Accounts.h"
#include "platform/base/Cp437.h"
#include "platform/host/Privilege.h"
#include "platform/base/UniqueFd.h"

#ifndef DIRMAIL_HELPER_FROM_BIN
// Must stay a string literal: NoticeHelperPath joins it to its neighbours at compile time.
#define DIRMAIL_HELPER_FROM_BIN "../lib/dirmail"
#endif

namespace platform {
namespace {

// The group a set-group-ID program was started with is taken up only for
// the open of a terminal, and put down again at once.
class SavedGroupRaised {
public:
    // When the saved group equals the effective one, or raising fails, raised_ stays false and the
    // destructor changes nothing.
    SavedGroupRaised() {
        gid_t real, effective, saved;
        if (::getresgid(&real, &effective, &saved) == 0 && saved != effective) {
            raised_ = SetEffectiveGroup(saved) == 0;
            lowered_ = effective;
        }
    }
    ~SavedGroupRaised() {
        if (raised_ && SetEffectiveGroup(lowered_) != 0) ::_exit(127);   // never go on privileged
    }
    SavedGroupRaised(const SavedGroupRaised&) = delete;
    SavedGroupRaised& operator=(const SavedGroupRaised&) = delete;
private:
    bool raised_ = false;
    gid_t lowered_ = 0;
};

// A failed lookup and a missing entry both give nullopt, so WriteNotices skips the record.
std::optional<uid_t> UidOfLogin(const std::string& name) {
    struct passwd entry {}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return found->pw_uid;
}

std::optional<gid_t> TtyGroup() {
    struct group entry {}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrnam_r("tty", &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return found->gr_gid;
}

// The terminal of a user that lets others write to it (mesg y).
bool OpenToNotices(const struct stat& st, uid_t owner, gid_t tty) {
    // The group-write bit is what mesg switches, and it means consent only while the terminal
    // belongs to group tty.
    return S_ISCHR(st.st_mode) && st.st_uid == owner && st.st_gid == tty && (st.st_mode & S_IWGRP);
}

bool WriteTo(const SessionRecord& record, uid_t owner, gid_t tty, std::string_view bytes) {
    std::string path = "/dev/" + record.Line;
    // Looked at before the open (opening some devices has effects of its
    // own) and after it (the name may have changed in between).
    struct stat named {};
    // lstat does not follow a symbolic link, so a link fails the character device test here, as
    // O_NOFOLLOW makes it fail at the open.
    if (::lstat(path.c_str(), &named) != 0 || !OpenToNotices(named, owner, tty)) return false;
    UniqueFd fd;
    {
        // The inner block ends the raised rights right after the open. The write needs none,
        // because permission is checked when a terminal is opened.
        SavedGroupRaised privileged;
        fd.reset(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd) return false;
    struct stat opened {};
    // The same device number before and after shows that the name still led to the terminal that
    // was checked.
    if (::fstat(fd.get(), &opened) != 0 || !OpenToNotices(opened, owner, tty) || opened.st_rdev != named.st_rdev)
        return false;
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    // A partial write counts as not reached, though some of the bytes may already be on the
    // screen.
    return n == static_cast<ssize_t>(bytes.size());
}

} // namespace

bool TerminalLineIsPlain(std::string_view line) {
    if (line.empty() || line.front() == '/') return false;
    size_t start = 0;
    // The bound includes line.size() so that a trailing slash is seen: "pts/" yields "pts" and
    // then an empty part at 4, which is refused. "pts/3" yields "pts" and "3", then start is 6 and
    // the loop ends.
    while (start <= line.size()) {
        size_t end = std::min(line.find('/', start), line.size());
        std::string_view part = line.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::string NoticeBytes(std::string_view cp437Text) {
    std::string out = "\r\n";
    // The limit counts CP437 bytes before conversion, dropped ones included, so the UTF-8 result
    // can be longer than 55 bytes.
    for (unsigned char byte : cp437Text.substr(0, NoticeTextLimit)) {
        if (byte < 32 || byte == 127) continue;
        char32_t cp = byte < 128 ? char32_t(byte) : Cp437ToUnicode(byte);
        // Tested again after conversion, so that no control character gets out whatever the table
        // returns.
        if (cp < 32 || (cp >= 0x7F && cp <= 0x9F)) continue;
        AppendUtf8(out, cp);
    }
    out += '\a';
    return out;
}

int WriteNotices(const std::vector<SessionRecord>& records, std::span<const uint8_t> connections,
                 std::string_view bytes, std::optional<uint32_t> onlyUid) {
    std::optional<gid_t> tty = TtyGroup();
    if (!tty) return 0;
    std::vector<uint8_t> wanted(connections.begin(), connections.end());
    std::sort(wanted.begin(), wanted.end());
    // unique removes only neighbours, hence the sort before it: 3, 1, 3 becomes 1, 3, and each
    // connection is tried once.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    int reached = 0;
    for (uint8_t connection : wanted) {
        // Connections count from 1 and the vector from 0, so connection 1 is records[0]; 0 and
        // numbers past the last record are skipped.
        if (connection == 0 || connection > records.size()) continue;
        const SessionRecord& record = records[connection - 1u];
        if (!record.Live || record.Terminal == 0 || !TerminalLineIsPlain(record.Line)) continue;
        std::optional<uid_t> owner = UidOfLogin(record.User);
        if (!owner || (onlyUid && *owner != *onlyUid)) continue;
        if (WriteTo(record, *owner, *tty, bytes)) ++reached;
    }
    return reached;
}

std::optional<std::string> NoticeHelperPath() {
    std::string dir = RunningProgramPath();
    if (dir.empty()) return std::nullopt;
    // Cuts the program's own name: "/usr/bin/x" leaves "/usr/bin", and "/x" leaves an empty
    // string, to which the candidates add their slash.
    dir.erase(dir.find_last_of('/'));
    for (const std::string& candidate : {dir + "/" DIRMAIL_HELPER_FROM_BIN "/dirmail-notify", dir + "/dirmail-notify"}) {
        struct stat st {};
        // access judges by the real ids, the same ones RunHelper gives the helper.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

int RunHelper(const std::string& program, const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    // argv only points into program and args, so both must outlive the spawn; the casts serve
    // posix_spawn's parameter type.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char* envp[] = {nullptr};

    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    // These actions run in the child in the order they are added: first the standard files, then
    // the closing of everything from 3 up, so the helper inherits no other open file.
    for (int fd : {0, 1, 2})
        ::posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&files, 3);
    // Never the mail group of a set-group-ID run: the real ids, which the
    // helper's own exec then makes its saved ids too.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_RESETIDS);
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), envp);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;

    // A steady clock keeps the limit right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // Without a child to wait for there is no status to report, so the result is -1.
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // The killed child is still waited for, or it would remain as a zombie.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Death by a signal gives -1 too, so 0 means only that the helper itself ended with success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
