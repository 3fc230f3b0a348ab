#pragma once
// Delivery's test ground: the ring, the addressee table and every value of
// composition and delivery back at their start, locks that never wait, a
// working directory of the test's own, and a NetWare shell stand-in for the
// tests that need the network present.

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/terminal/Screen.h"
#include "platform/host/Shell.h"
#include "store/Message.h"

namespace delivery::test {

// Counts the bells and keeps every glyph written, a line per row change:
// what the user saw, also where a later write cleared it again.
class RecordingDisplay : public platform::Display {
public:
    void Glyph(int, int, uint8_t ch, uint8_t) override { Transcript += static_cast<char>(ch); }
    void RowChanged(int) override { Transcript += '\n'; }
    void Wrapped(int) override { Transcript += '\n'; }   // as the screen shows it
    void Bell() override { ++Bells; }
    int Bells = 0;
    std::string Transcript;
};

// Answers as a NetWare shell with the given users logged on (connection 9
// each; the sender is connection 7) and records every broadcast.
class NetWareShell : public platform::Shell {
public:
    std::set<std::string> LoggedOn;
    std::vector<std::string> Broadcasts;
    uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request, std::span<uint8_t> reply,
                 uint16_t timeoutTicks) override;
};

class DeliveryTest : public testsupport::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the names into the addressee table and AddressText, as the
    // addressee prompt leaves them.
    void Addressees(const std::vector<std::string>& names);
    // A new current message from the user, stamped, with these body lines.
    store::Message& Compose(const std::vector<std::string>& body);
    // The message appended at the end of the ring, made current; Sender
    // becomes its author.
    store::Message& Received(const std::string& from, const std::string& flags, const std::string& subject = "");
    // An existing mailbox of the mail directory (read-only and hidden, as at rest).
    void MakeMailbox(const std::string& name, const std::string& content = "");
    std::string MailboxText(const std::string& name) const;
    std::string MailPath(const std::string& name) const { return Mail.Slash() + name; }

    std::string Sender;   // the author of the message on screen
    // Names in the mail directory, sorted.
    std::vector<std::string> MailDirNames() const;
    // Holds the lock of a mailbox as another live run would.
    void HoldForeignLock(const std::string& name);
    void ReleaseForeignLocks();
    // Switches NetWare on for the rest of the test.
    void UseNetWare();

    RecordingDisplay Display;
    NetWareShell Shell;
    testsupport::TempDir Work;   // the current directory during the test
private:
    std::string startDir_;
};

// Lines of a body, for comparisons.
std::vector<std::string> Lines(const store::MessageBody& body);

} // namespace delivery::test
