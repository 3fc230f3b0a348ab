#pragma once
// A host whose users, sessions, terminal and kernel the test sets, and that
// records the notices it is asked to write.

#include <map>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace testsupport {

struct SentNotice {
    std::vector<uint8_t> Connections;
    std::string Text;
};

class FakeHost : public platform::Host {
public:
    uint32_t Uid = 1000;
    std::map<uint32_t, std::string> Logins{{1000, "fred"}};
    std::vector<platform::SessionRecord> Records;
    uint64_t Tty = 0;
    platform::KernelVersion Version{"Linux", 6, 18};
    bool NotifyAnswer = true;
    std::vector<SentNotice> Notices;

    // A live session on terminal device Dev in the next slot; returns the slot.
    int LogOn(const std::string& user, uint64_t dev, std::string line = "") {
        int slot = static_cast<int>(Records.size()) + 1;
        if (line.empty()) line = "pts/" + std::to_string(slot);
        Records.push_back({slot, true, 100 + slot, user, line, dev});
        return slot;
    }

    uint32_t RealUid() override { return Uid; }
    std::optional<std::string> LoginName(uint32_t uid) override {
        auto found = Logins.find(uid);
        if (found == Logins.end()) return std::nullopt;
        return found->second;
    }
    std::vector<platform::SessionRecord> Sessions() override { return Records; }
    uint64_t ControllingTerminal() override { return Tty; }
    platform::KernelVersion Kernel() override { return Version; }
    bool Notify(std::span<const uint8_t> connections, std::string_view text) override {
        Notices.push_back({{connections.begin(), connections.end()}, std::string(text)});
        return NotifyAnswer;
    }
};

} // namespace testsupport
