/*
 * Gives delivery tests a known start and a simulated network. SetUp clears the text values,
 * installs the recording display and a pause hook that does nothing, and moves into Work; TearDown
 * takes these back. In between, a test fills the addressee table and the message ring through the
 * helpers and puts mailboxes or locks into the mail directory. NetWareShell answers from LoggedOn
 * and collects Broadcasts; it takes part once UseNetWare has installed it.
 */
#include "DeliveryFixture.h"

#include <algorithm>

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/files/BlockIo.h"
#include "platform/files/Directory.h"
#include "platform/base/Faults.h"
#include "platform/files/Files.h"
#include "platform/files/LockFiles.h"
#include "platform/host/Pause.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

constexpr uint8_t SenderConnection = 7;
constexpr uint8_t UserConnection = 9;

// Static, so the descriptors outlive the fixture object of one test; TearDown must empty the map,
// or a lock would stay held into the next test.
std::map<std::string, platform::UniqueFd>& ForeignLockFds() {
    static std::map<std::string, platform::UniqueFd> fds;
    return fds;
}

} // namespace

uint8_t NetWareShell::Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request,
                           std::span<uint8_t> reply, uint16_t) {
    switch (function) {
    case 0xC6: return sub == 0x02 ? 1 : 0;   // lock mode 1: the shell is there
    case 0xDC: return SenderConnection;
    case 0xEB: case 0xED: return 0;          // file locks always granted
    case 0xE3:
        if (request.size() > 6 && request[2] == 0x15) {   // connections of a user
            // The name's length is in request[5] and its bytes start at request[6]. The answer is
            // a count in reply[2] and, when that is 1, the connection in reply[3].
            std::string name(request.begin() + 6, request.begin() + 6 + request[5]);
            bool on = LoggedOn.contains(name);
            reply[2] = on ? 1 : 0;
            if (on) reply[3] = UserConnection;
            return 0;
        }
        return 0xFF;
    case 0xE1: {
        // A list of connections comes before the text: with one connection, request[3] is 1, the
        // length sits in request[5] and the text starts at request[6].
        size_t count = request[3];
        size_t length = request[4 + count];
        Broadcasts.emplace_back(request.begin() + 5 + count, request.begin() + 5 + count + length);
        return 0;
    }
    default: return sub;
    }
}

void DeliveryTest::SetUp() {
    ProgramTest::SetUp();
    platform::TheScreen().SetDisplay(&Display);
    platform::SetPauseHook([](std::chrono::microseconds) {});
    TransferName.clear();
    TransferTemp.clear();
    FileNameText.clear();
    Sender.clear();
    console::EditTitle.clear();
    startDir_ = platform::CurrentDirectory();
    platform::ChangeDirectory(Work.Path());
}

void DeliveryTest::TearDown() {
    ReleaseForeignLocks();
    netware::ResetNetWare();
    platform::SetPauseHook({});
    platform::ChangeDirectory(startDir_);
    // Display is a member of this fixture, so the screen must let go of its address before the
    // object is destroyed.
    platform::TheScreen().SetDisplay(nullptr);
    store::ResetRing();
    ProgramTest::TearDown();
}

void DeliveryTest::Addressees(const std::vector<std::string>& names) {
    addressing::ClearAddressees();
    std::string text;
    for (const auto& name : names) {
        addressing::InsertName(name);
        text += (text.empty() ? "" : " ") + name;
    }
    // The table's own count decides, not the size of names: a count of 1 leaves just the first
    // name, while ANN, BOB and JOE become "ANN BOB JOE".
    addressing::AddressText = addressing::AddresseeCount == 1 ? names.front() : text;
}

store::Message& DeliveryTest::Compose(const std::vector<std::string>& body) {
    store::NewMessage();
    for (const auto& line : body) store::Current().Body.push_back({line});
    store::StampMessage();
    return store::Current();
}

store::Message& DeliveryTest::Received(const std::string& from, const std::string& flags, const std::string& subject) {
    store::Messages.push_back({});
    store::CurrentMessage = std::prev(store::Messages.end());
    store::Message& m = store::Current();
    m.From = from;
    m.Recipients = frame::UserId;
    m.Subject = subject;
    m.DateStamp = "09:15 - Monday, 21 Dec 26";
    m.Body = {{"Hello."}};
    for (char c : flags) m.Flags.Add(c);
    Sender = from;
    return m;
}

void DeliveryTest::MakeMailbox(const std::string& name, const std::string& content) {
    testsupport::WriteFile(MailPath(name), content);
    testsupport::SetAttributes(MailPath(name), 0x03);
}

std::string DeliveryTest::MailboxText(const std::string& name) const { return testsupport::ReadFile(MailPath(name)); }

std::vector<std::string> DeliveryTest::MailDirNames() const {
    std::vector<std::string> names;
    for (const auto& entry : platform::ListDirectory(Mail.Path())) names.push_back(entry.Name);
    return names;
}

void DeliveryTest::HoldForeignLock(const std::string& name) {
    std::string lockName = netware::LockFileName(MailPath(name));
    auto created = platform::CreateLockFile(lockName, "10:29  Locked by JOE");
    // The map keeps the descriptor past the end of this call, until ReleaseForeignLocks hands it
    // back.
    ForeignLockFds()[lockName] = std::move(created.Fd);
}

void DeliveryTest::ReleaseForeignLocks() {
    for (auto& [name, fd] : ForeignLockFds()) platform::ReleaseLockFile(name, std::move(fd));
    // Emptied so that a second call, such as TearDown's after a test released the locks itself,
    // finds nothing to release.
    ForeignLockFds().clear();
}

void DeliveryTest::UseNetWare() {
    platform::SetShell(&Shell);
    netware::InitNetWare();
}

std::vector<std::string> Lines(const store::MessageBody& body) {
    std::vector<std::string> lines;
    body.ForEachLine([&](std::string_view text) { lines.emplace_back(text); });
    return lines;
}

} // namespace delivery::test
