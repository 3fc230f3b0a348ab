#pragma once
// What a multi-user host tells about its users: the real user and its login
// name, the login sessions in the session records (utmp), the kernel, and a
// notice line written to users' terminals. The host shell answers from this
// seam; tests put their own host in its place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One record of the session records, numbered from 1 in file order.
struct SessionRecord {
    int Slot = 0;
    bool Live = false;        // a user-process record whose process still runs
    int Pid = 0;
    std::string User;         // the login name as recorded
    std::string Line;         // the terminal below /dev, e.g. "pts/3"
    uint64_t Terminal = 0;    // device number of /dev/<Line>; 0 when it is no character device
};

struct KernelVersion {
    std::string SystemName;   // "Linux"
    uint8_t Major = 0;
    uint8_t Minor = 0;
};

class Host {
public:
    virtual ~Host() = default;
    virtual uint32_t RealUid() = 0;
    // The login name of Uid in the password database; nullopt without an entry.
    virtual std::optional<std::string> LoginName(uint32_t uid) = 0;
    virtual std::vector<SessionRecord> Sessions() = 0;
    // Device number of this process's controlling terminal; 0 without one.
    virtual uint64_t ControllingTerminal() = 0;
    virtual KernelVersion Kernel() = 0;
    // Writes the notice Text (CP437) to the terminals of these connections;
    // true when at least one terminal took it. Never waits long.
    virtual bool Notify(std::span<const uint8_t> connections, std::string_view text) = 0;
};

// The session records the host keeps, where every login program writes them.
inline constexpr const char* SessionRecordsPath = "/run/utmp";

// Reads session records from Path: a missing, unreadable or partly garbage
// file gives what could be read (garbage records are never live).
std::vector<SessionRecord> ReadSessionRecords(const std::string& path);

// The host itself. SessionsPath lets in-process tests read a file of their own.
class SystemHost : public Host {
public:
    explicit SystemHost(std::string sessionsPath = SessionRecordsPath) : sessionsPath_(std::move(sessionsPath)) {}
    uint32_t RealUid() override;
    std::optional<std::string> LoginName(uint32_t uid) override;
    std::vector<SessionRecord> Sessions() override { return ReadSessionRecords(sessionsPath_); }
    uint64_t ControllingTerminal() override;
    KernelVersion Kernel() override;
    bool Notify(std::span<const uint8_t> connections, std::string_view text) override;
private:
    std::string sessionsPath_;
    // Every lock entry names its holder: the password database is read
    // once per run, not once per mailbox locked.
    struct KnownName {
        uint32_t Uid;
        std::optional<std::string> Name;
    };
    std::optional<uint32_t> realUid_;
    std::optional<KnownName> lastName_;
    // The banner asks for the system's name and its version apart; the
    // kernel does not change under a run.
    std::optional<KernelVersion> kernel_;
};

Host& TheHost();
// The login name of the real user, as the installed host tells it.
std::optional<std::string> RealLoginName();
// Installs a host (not owned); nullptr goes back to the system's.
void SetHost(Host* host);

} // namespace platform
