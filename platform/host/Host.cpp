#include "platform/host/Host.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utmp.h>

#include "platform/host/Notices.h"
#include "platform/base/UniqueFd.h"

namespace platform {
namespace {

// A session file of more than this is not read further: no host has that
// many sessions, and a huge file must not stall a start.
constexpr size_t MaxSessionRecords = 4096;

std::string FieldText(const char* field, size_t size) { return std::string(field, ::strnlen(field, size)); }

bool ProcessRuns(int pid) {
    if (pid <= 0) return false;
    // Another user's process answers EPERM: it runs all the same.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

uint64_t DeviceOfLine(const std::string& line) {
    if (!TerminalLineIsPlain(line)) return 0;
    struct stat st {};
    if (::stat(("/dev/" + line).c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    return st.st_rdev;
}

Host* installedHost = nullptr;

} // namespace

std::vector<SessionRecord> ReadSessionRecords(const std::string& path) {
    std::vector<SessionRecord> records;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return records;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return records;
    struct utmp entry {};
    for (size_t slot = 1; slot <= MaxSessionRecords; ++slot) {
        ssize_t n;
        do n = ::read(fd.get(), &entry, sizeof entry);
        while (n < 0 && errno == EINTR);
        // A record cut short at the end is no record.
        if (n != static_cast<ssize_t>(sizeof entry)) break;
        SessionRecord record;
        record.Slot = static_cast<int>(slot);
        record.Pid = entry.ut_pid;
        record.User = FieldText(entry.ut_user, sizeof entry.ut_user);
        record.Line = FieldText(entry.ut_line, sizeof entry.ut_line);
        record.Live = entry.ut_type == USER_PROCESS && ProcessRuns(entry.ut_pid);
        record.Terminal = record.Live ? DeviceOfLine(record.Line) : 0;
        records.push_back(std::move(record));
    }
    return records;
}

uint32_t SystemHost::RealUid() {
    // The program changes only its effective ids.
    if (!realUid_) realUid_ = ::getuid();
    return *realUid_;
}

std::optional<std::string> SystemHost::LoginName(uint32_t uid) {
    if (lastName_ && lastName_->Uid == uid) return lastName_->Name;
    struct passwd entry {}, *found = nullptr;
    // Left unfilled: the lookup writes only the little it needs, and the
    // rest is never touched.
    constexpr size_t BufferSize = 16384;
    const auto buffer = std::make_unique_for_overwrite<char[]>(BufferSize);
    const int err = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.get(), BufferSize, &found);
    std::optional<std::string> name;
    if (err == 0 && found) name = std::string(found->pw_name);
    // A failed lookup (a database that could not be read) is asked again.
    if (err == 0) lastName_ = KnownName{uid, name};
    return name;
}

uint64_t SystemHost::ControllingTerminal() {
    // Field 7 of the process status, after the command name in parentheses
    // (which may itself hold blanks and parentheses).
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0, ttyNr = 0;
    if (!(fields >> state >> ppid >> pgrp >> session >> ttyNr) || ttyNr == 0) return 0;
    auto nr = static_cast<unsigned long>(ttyNr);
    unsigned major = (nr >> 8) & 0xFFF;
    unsigned minor = (nr & 0xFF) | ((nr >> 12) & 0xFFF00);
    return makedev(major, minor);
}

KernelVersion SystemHost::Kernel() {
    if (kernel_) return *kernel_;
    KernelVersion version;
    struct utsname names {};
    if (::uname(&names) != 0) return version;
    version.SystemName = names.sysname;
    unsigned major = 0, minor = 0;
    if (std::sscanf(names.release, "%u.%u", &major, &minor) >= 1) {
        version.Major = static_cast<uint8_t>(major > 255 ? 255 : major);
        version.Minor = static_cast<uint8_t>(minor > 255 ? 255 : minor);
    }
    kernel_ = version;
    return version;
}

bool SystemHost::Notify(std::span<const uint8_t> connections, std::string_view text) {
    if (auto helper = NoticeHelperPath()) {
        std::vector<std::string> args{std::string(text)};
        for (uint8_t c : connections) args.push_back(std::to_string(c));
        return RunHelper(*helper, args, NoticeHelperLimit) == 0;
    }
    // Without the helper only the user's own terminals can be reached.
    return WriteNotices(Sessions(), connections, NoticeBytes(text), RealUid()) > 0;
}

Host& TheHost() {
    static SystemHost system;
    return installedHost ? *installedHost : system;
}

void SetHost(Host* host) { installedHost = host; }

std::optional<std::string> RealLoginName() { return TheHost().LoginName(TheHost().RealUid()); }

} // namespace platform
