#pragma once
// A mail directory to address: mailboxes and lists made on demand, the
// addressing state emptied before and the locks released after each test.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "addressing/DistLists.h"
#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "frame/AttrSpec.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/host/Pause.h"
#include "platform/host/Shell.h"

namespace addressing::test {

// A NetWare shell that reports extended lock mode, grants every file lock,
// and answers Get Object Connection Numbers for the users named logged on.
class LoggedOnShell : public platform::Shell {
public:
    std::set<std::string> LoggedOn;
    uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request,
                 std::span<uint8_t> reply, uint16_t) override {
        if (function == 0xC6) return sub == 0x02 ? 1 : 0;
        if (function == 0xE3 && request.size() > 6 && request[2] == 0x15) {
            const std::string name(request.begin() + 6, request.begin() + 6 + request[5]);
            if (LoggedOn.count(name) && reply.size() > 3) {
                reply[2] = 1;
                reply[3] = 7;
            }
        }
        return 0;
    }
};

class AddressingTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        netware::ResetNetWare();
        ClearAddressees();
        for (auto& slot : AddresseeTable) slot.clear();
        AddressText.clear();
        DistLines.clear();
        // Lock attempts against a held lock need not take their five seconds.
        platform::SetPauseHook([](std::chrono::microseconds) {});
    }
    void TearDown() override {
        netware::ReleaseAllLocks();
        platform::SetPauseHook({});
        platform::SetShell(nullptr);
        netware::ResetNetWare();
        ProgramTest::TearDown();
    }

    std::string PathOf(const std::string& name) const { return Mail.Slash() + name; }
    // A mailbox as the mail system keeps it at rest: read-only and hidden.
    void Mailbox(const std::string& name, int attr = frame::AttrReadOnly | frame::AttrHidden) {
        testsupport::WriteFile(PathOf(name), "");
        testsupport::SetAttributes(PathOf(name), attr);
    }
    void Mailboxes(std::initializer_list<const char*> names) {
        for (const char* n : names) Mailbox(n);
    }
    // Mailboxes Prefix001, Prefix002 ... up to Count.
    void NumberedMailboxes(char prefix, int count) {
        for (int i = 1; i <= count; ++i) {
            std::string digits = std::to_string(i);
            Mailbox(prefix + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits);
        }
    }
    void ListFile(const std::string& name, const std::string& text) {
        testsupport::WriteFile(PathOf(name), text);
    }
    // A lock on Name left by another user's run that has ended.
    void ForeignLock(const std::string& name) {
        testsupport::WriteFile(PathOf(name) + ".LOK", std::string("10:29:00  Locked by BOB") + '\0');
    }
    void StartNetWare(LoggedOnShell& shell) {
        platform::SetShell(&shell);
        netware::InitNetWare();
    }

    static std::vector<std::string> Table() {
        return {AddresseeTable.begin() + 1, AddresseeTable.begin() + 1 + AddresseeCount};
    }
    // Every file of the mail directory that has an extension (lock files,
    // temporary files) left behind.
    std::vector<std::string> FilesWithExtension() const;
};

} // namespace addressing::test
