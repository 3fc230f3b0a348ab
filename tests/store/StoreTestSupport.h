#pragma once
// Shared pieces of the store's tests: a fixture with an empty ring and a
// fresh record of the mailbox file, message builders, and a way to hold
// two runs of one user in one process.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frame/FatalError.h"
#include "store/MailboxRecord.h"
#include "store/Message.h"
#include "store/Ring.h"
#include "tests/support/TestSupport.h"

namespace storetest {

// A message with the given subject (the tests' label for it) from From.
store::Message Msg(const std::string& subject, std::initializer_list<std::string> body = {},
                   const std::string& flags = "", const std::string& from = "JIM",
                   const std::string& date = "09:15 - Monday, 21 Dec 26");
// The stored form of several messages, one after another.
std::string Stored(std::initializer_list<store::Message> messages);

// "From|Recipients|DateStamp|CopiedBy|Flags|Subject|TransferField|line/line".
std::string Describe(const store::Message& m);
std::vector<std::string> Describe(const std::vector<store::Message>& messages);

// Subjects of the ring from the first message in list order (the order a
// rewrite of the first message's predecessor would write).
std::vector<std::string> RingSubjects();
// Subjects of the messages stored in a file, in file order.
std::vector<std::string> FileSubjects(const std::string& data);

// The exit FatalError raised by Action; fails the test when none came.
template <class Action>
frame::FatalExit FatalOf(Action action) {
    try {
        action();
    } catch (const frame::FatalExit& exit) {
        return exit;
    }
    ADD_FAILURE() << "no fatal error";
    return {-1, "", "", false};
}

// The program-wide state of one run of the mail program.
struct RunState {
    store::Ring Messages;
    std::vector<platform::FileBytes> LoadBuffers;   // where its messages keep their lines
    bool HasCurrent = false;
    store::MessageRef Current;
    long MessageCount = 0, UnreadCount = 0, OpenPass = 0;
    bool MailboxChanged = false;
    store::MailboxRecord Seen;
};
// Exchanges the program's state with Run's: the program becomes that run.
void SwapRun(RunState& run);

class StoreTest : public testsupport::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& Box() const;
    void WriteBox(const std::string& data);
    std::string ReadBox() const;
    void AppendToBox(const std::string& data);
    // The date stamp of a message sent DaysAgo days before the fixed today.
    static std::string DateDaysAgo(int daysAgo);
    // Makes the message with that subject current.
    static void MakeCurrent(const std::string& subject);
};

} // namespace storetest
