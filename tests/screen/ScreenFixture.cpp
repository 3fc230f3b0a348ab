/*
 * Puts the mailbox screen's globals into a known state around each test and fills the ring by
 * hand. SetUp runs the base set-up first and then clears the ring, the key, the addressing and the
 * file name; TearDown runs the base's last. The screen is given a pointer to the fixture's own
 * Display, so TearDown must take it away before the fixture is destroyed.
 */
#include "ScreenFixture.h"

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "delivery/Compose.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "platform/host/Pause.h"
#include "platform/terminal/TermIo.h"
#include "screen/MailboxScreen.h"
#include "screen/MessageView.h"
#include "store/Mailbox.h"

namespace screen::test {

void ScreenTest::SetUp() {
    ProgramTest::SetUp();
    store::ResetRing();
    store::ResetMailboxState();
    store::MailboxChanged = false;
    CommandKey = 'N';
    OfferedCommands.reset();
    SenderName.clear();
    frame::HungUp = false;
    addressing::ClearAddressees();
    addressing::AddressText.clear();
    delivery::FileNameText.clear();
    platform::TheScreen().SetDisplay(&Display);
    platform::SetPauseHook([](std::chrono::microseconds) {});
    testsupport::WriteFile(frame::MailboxPath, "");
}

void ScreenTest::TearDown() {
    platform::TheScreen().SetDisplay(nullptr);
    netware::ReleaseAllLocks();
    platform::SetPauseHook({});
    store::ResetRing();
    store::MailboxChanged = false;
    frame::HungUp = false;
    ProgramTest::TearDown();
}

store::MessageRef ScreenTest::Add(const MessageSpec& spec) {
    if (spec.Built().Flags.Has('U')) ++store::UnreadCount;
    // Asked before the insertion, after which the ring is no longer empty. Later messages leave
    // CurrentMessage alone: AddPlain(3) into an empty ring stays on m1.
    bool first = store::Messages.empty();
    auto added = store::Messages.insert(store::Messages.end(), spec.Built());
    if (first) store::CurrentMessage = added;
    return added;
}

std::vector<store::MessageRef> ScreenTest::AddPlain(int count) {
    std::vector<store::MessageRef> added;
    for (int i = 1; i <= count; ++i) added.push_back(Add(Spec().Subject("m" + std::to_string(i))));
    return added;
}

// Bits are walked upwards, so setting 'N' and then 'A' still gives "AN".
std::string KeysOf(const std::bitset<128>& keys) {
    std::string text;
    for (size_t c = 0; c < keys.size(); ++c)
        if (keys.test(c)) text += static_cast<char>(c);
    return text;
}

std::string ScreenTest::Offered() { return KeysOf(OfferedCommands); }

} // namespace screen::test
