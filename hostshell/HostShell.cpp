/*
 * Answers NetWare shell calls from the local machine: session records stand for connections, user
 * ids for objects and lock files for file locks. Call picks the handler by function code, and
 * Bindery picks again by the third byte of the request and writes its answer into the reply.
 * LogFile and ClearFile share held_, which counts how often each lock was taken, so their calls
 * must come in pairs; ReleaseAll drops whatever is left. A LogFile that fails leaves its cause in
 * failureCause_.
 */
#include "hostshell/HostShell.h"

#include <algorithm>

#include "frame/Text.h"
#include "netware/Locking.h"
#include "netware/ShellCalls.h"

namespace hostshell {
namespace {

constexpr uint8_t SetLockMode = 0x01;
constexpr uint8_t GetLockMode = 0x02;
constexpr uint8_t GetServerInfo = 0x11;
constexpr uint8_t GetConnectionNumbers = 0x15;
constexpr uint8_t GetObjectName = 0x36;
constexpr uint8_t GetAccessLevel = 0x46;
constexpr uint8_t SendBroadcast = 0x00;

constexpr uint8_t Success = 0x00;
constexpr uint8_t NoSuchObject = 0xFC;
constexpr uint8_t LockTimedOut = 0xFE;
constexpr uint8_t Failure = 0xFF;

// Access level of an ordinary logged-in user.
constexpr uint8_t UserAccessLevel = 0x31;
// The version takes two bytes from here, so a reply needs at least 52 bytes.
constexpr size_t ServerVersionOffset = 50;

// Connection numbers are one byte.
constexpr int MaxConnectionNumber = 255;

// Slot 0 is left out because 0 means no connection in the results. The upper limit protects the
// casts to one byte: slot 256 would turn into 0.
bool IsConnection(const platform::SessionRecord& record) {
    return record.Live && record.Terminal != 0 && record.Slot >= 1 && record.Slot <= MaxConnectionNumber;
}

// The path ends at the first zero byte, or at the end of the request when there is none.
std::string PathOf(std::span<const uint8_t> request) {
    auto end = std::find(request.begin(), request.end(), uint8_t{0});
    return std::string(request.begin(), end);
}

// A distribution list's lock never goes stale while its holder lives.
bool NamesList(const std::string& path) {
    // Only the last part of the path counts: "/mail/$TEAM" gives "$TEAM", and a path without a
    // slash is taken whole.
    size_t slash = path.find_last_of('/');
    std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    return !base.empty() && base.front() == '$';
}

} // namespace

uint8_t ConnectionOn(const std::vector<platform::SessionRecord>& records, uint64_t terminal) {
    if (terminal == 0) return 0;
    for (const auto& record : records)
        if (IsConnection(record) && record.Terminal == terminal) return static_cast<uint8_t>(record.Slot);
    return 0;
}

std::vector<uint8_t> ConnectionsOfUser(const std::vector<platform::SessionRecord>& records,
                                       std::string_view name) {
    std::vector<uint8_t> found;
    std::string wanted = frame::CleanUserId(name);
    // Without this, every session whose user name cleans to nothing would match.
    if (wanted.empty()) return found;
    for (const auto& record : records) {
        if (found.size() == netware::MaxConnections) break;
        if (IsConnection(record) && frame::CleanUserId(record.User) == wanted)
            found.push_back(static_cast<uint8_t>(record.Slot));
    }
    return found;
}

// What comes back depends on the function: a completion code, or the value itself for the lock
// mode and the connection number. An unknown function returns sub unchanged.
uint8_t HostShell::Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request, std::span<uint8_t> reply,
                        uint16_t) {
    switch (function) {
    case netware::LockModeCall:
        if (sub == GetLockMode) return 1;
        return sub == SetLockMode ? Success : sub;
    case netware::ConnectionNumberCall: {
        platform::Host& host = platform::TheHost();
        return ConnectionOn(host.Sessions(), host.ControllingTerminal());
    }
    case netware::BinderyCall: return Bindery(request, reply);
    case netware::MessageCall: return Broadcast(request);
    case netware::LogFileCall: return LogFile(request);
    case netware::ClearFileCall:
        ClearFile(request);
        return Success;
    default: return sub;
    }
}

// Answers start at byte 2 of the reply; bytes 0 and 1 are left as they were. Each case checks the
// sizes it needs before it reads further or writes.
uint8_t HostShell::Bindery(std::span<const uint8_t> request, std::span<uint8_t> reply) {
    if (request.size() < 3) return Failure;
    platform::Host& host = platform::TheHost();
    switch (request[2]) {
    case GetAccessLevel: {
        if (reply.size() < 7) return Failure;
        // The user id plus one, so that the superuser's object is never 0.
        uint64_t object = uint64_t{host.RealUid()} + 1;
        // The sum is made in 64 bits, so the highest 32-bit user id is refused here and does not
        // wrap to 0.
        if (object > 0xFFFFFFFFu) return Failure;
        reply[2] = UserAccessLevel;
        // High byte first: user id 1000 is object 1001, stored as 00 00 03 E9. GetObjectName reads
        // it back in the same order.
        for (int i = 0; i < 4; ++i) reply[3 + i] = static_cast<uint8_t>(object >> (24 - 8 * i));
        return Success;
    }
    case GetObjectName: {
        if (request.size() < 7 || reply.size() < 8 + netware::MaxNameLength) return Failure;
        uint32_t object = 0;
        for (int i = 0; i < 4; ++i) object = object << 8 | request[3 + i];
        // No user has object 0, and the subtraction below would wrap.
        if (object == 0) return NoSuchObject;
        std::copy(request.begin() + 3, request.begin() + 7, reply.begin() + 2);
        reply[6] = 0x00;   // object type 0001h, a user
        reply[7] = 0x01;
        // No entry in the password database: an empty name, which the
        // start-up refuses as no User ID.
        std::string name = frame::Cut(host.LoginName(object - 1).value_or(""), netware::MaxNameLength);
        // Zeros first, so that nothing old remains behind a short name. A name of the full length
        // has no zero after it.
        std::fill(reply.begin() + 8, reply.begin() + 8 + netware::MaxNameLength, uint8_t{0});
        std::copy(name.begin(), name.end(), reply.begin() + 8);
        return Success;
    }
    case GetConnectionNumbers: {
        if (request.size() < 6 || reply.size() < 3) return Failure;
        // The smallest of the stated length, the bytes really present and the longest name, so a
        // wrong length byte cannot read past the request.
        size_t length = std::min<size_t>({request[5], request.size() - 6, netware::MaxNameLength});
        std::string name(request.begin() + 6, request.begin() + 6 + static_cast<long>(length));
        std::vector<uint8_t> found = ConnectionsOfUser(host.Sessions(), name);
        found.resize(std::min(found.size(), reply.size() - 3));
        reply[2] = static_cast<uint8_t>(found.size());
        std::copy(found.begin(), found.end(), reply.begin() + 3);
        return Success;
    }
    case GetServerInfo: {
        if (reply.size() < ServerVersionOffset + 2) return Failure;
        platform::KernelVersion kernel = host.Kernel();
        reply[ServerVersionOffset] = kernel.Major;
        reply[ServerVersionOffset + 1] = kernel.Minor;
        return Success;
    }
    default: return Failure;
    }
}

// The count is in byte 3 and the connections start at byte 4, followed by the text length and the
// text. With two connections, the length is in byte 6 and the text starts at byte 7.
uint8_t HostShell::Broadcast(std::span<const uint8_t> request) {
    if (request.size() < 4 || request[2] != SendBroadcast) return Failure;
    size_t count = request[3];
    if (request.size() < 5 + count) return Failure;
    std::span<const uint8_t> connections = request.subspan(4, count);
    size_t length = std::min<size_t>(request[4 + count], request.size() - 5 - count);
    std::string text(request.begin() + 5 + static_cast<long>(count),
                     request.begin() + 5 + static_cast<long>(count + length));
    if (connections.empty() || text.empty()) return Failure;
    return platform::TheHost().Notify(connections, text) ? Success : Failure;
}

uint8_t HostShell::LogFile(std::span<const uint8_t> request) {
    failureCause_ = 0;
    std::string path = PathOf(request);
    if (path.empty()) return Failure;
    std::string lockName = netware::LockFileName(path);
    // A lock already held here is only counted, and the lock file is not touched. The key is the
    // lock name, so paths that share a lock name share one count.
    if (auto held = held_.find(lockName); held != held_.end()) {
        ++held->second.Depth;
        return Success;
    }
    // The shell waits for the lock and shows nothing, as the file server did.
    netware::LockFileHold taken = netware::TakeLockFile(lockName, NamesList(path), true);
    if (!taken.Held) {
        failureCause_ = taken.Cause;
        // With no cause given, the lock was simply not obtained, which is reported as a timeout.
        return taken.Cause != 0 ? Failure : LockTimedOut;
    }
    held_.insert_or_assign(lockName, HeldFile{1, std::move(taken.Fd)});
    return Success;
}

void HostShell::ClearFile(std::span<const uint8_t> request) {
    auto held = held_.find(netware::LockFileName(PathOf(request)));
    // Clearing a file that is not held does nothing. After two LogFile calls the first clear only
    // lowers the count to 1, and the second releases the lock.
    if (held == held_.end() || --held->second.Depth > 0) return;
    netware::DropLockFile(held->first, std::move(held->second.Fd));
    // Erased last, because the call above still uses the entry's name and descriptor.
    held_.erase(held);
}

// Drops each lock once, whatever its count.
void HostShell::ReleaseAll() {
    for (auto& [name, file] : held_) netware::DropLockFile(name, std::move(file.Fd));
    held_.clear();
}

std::string HostShell::SystemName() {
    std::string name = frame::StripControlChars(platform::TheHost().Kernel().SystemName);
    return name.empty() ? "Linux" : name;
}

} // namespace hostshell
