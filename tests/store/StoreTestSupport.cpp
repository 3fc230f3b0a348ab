/*
 * Builds messages, turns them into mailbox text and reads them back as subjects or one-line
 * descriptions, so that tests can compare rings and files as plain strings. The stored form comes
 * from the store's own formatter and parser, so tests using both check their agreement rather than
 * a fixed layout. The fixture resets the global ring and mailbox state around each test. A second
 * run is imitated by exchanging those globals with a saved set, and a second exchange brings the
 * first run back.
 */
#include "StoreTestSupport.h"

#include "datetime/DateTime.h"
#include "frame/Program.h"
#include "platform/files/Files.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"

namespace storetest {

store::Message Msg(const std::string& subject, std::initializer_list<std::string> body, const std::string& flags,
                   const std::string& from, const std::string& date) {
    store::Message m;
    m.From = from;
    m.Recipients = "FRED";
    m.DateStamp = date;
    for (char c : flags) m.Flags.Add(c);
    m.Subject = subject;
    // Tested after the flags are added, since the transfer field is filled in only for a message
    // flagged T.
    if (m.Flags.Has('T')) m.TransferField = "TF000001 REPORT.TXT";
    for (const std::string& line : body) m.Body.push_back({line});
    return m;
}

std::string Stored(std::initializer_list<store::Message> messages) {
    std::string data;
    for (const store::Message& m : messages) data += store::FormatMessage(m);
    return data;
}

std::string Describe(const store::Message& m) {
    std::string text = m.From.str() + "|" + m.Recipients.str() + "|" + m.DateStamp.str() + "|" + m.CopiedBy.str() +
                       "|" + m.Flags.Letters() + "|" + m.Subject.str() + "|" + m.TransferField.str() + "|";
    // A separate marker is needed because the text already holds the header fields. It also keeps
    // an empty first line visible: lines "" and "a" end as "|/a".
    bool first = true;
    m.Body.ForEachLine([&](std::string_view line) {
        if (!first) text += "/";
        text += line;
        first = false;
    });
    return text;
}

std::vector<std::string> Describe(const std::vector<store::Message>& messages) {
    std::vector<std::string> texts;
    for (const store::Message& m : messages) texts.push_back(Describe(m));
    return texts;
}

std::vector<std::string> RingSubjects() {
    std::vector<std::string> subjects;
    for (const store::Message& m : store::Messages) subjects.push_back(m.Subject.str());
    return subjects;
}

std::vector<std::string> FileSubjects(const std::string& data) {
    std::vector<std::string> subjects;
    for (const store::Message& m : store::ParseMailbox(data)) subjects.push_back(m.Subject.str());
    return subjects;
}

void SwapRun(RunState& run) {
    bool had = store::HasCurrent();
    store::MessageRef current = store::CurrentMessage;
    // Swapping lists keeps every element iterator valid, now in the other list.
    std::swap(store::Messages, run.Messages);
    // An end iterator does not travel with a swapped list, so a run without a current message gets
    // the end of the list it now owns. The old position was saved above, before being overwritten
    // here.
    store::CurrentMessage = run.HasCurrent ? run.Current : store::Messages.end();
    run.HasCurrent = had;
    run.Current = current;
    std::swap(store::MessageCount, run.MessageCount);
    std::swap(store::UnreadCount, run.UnreadCount);
    std::swap(store::OpenPass, run.OpenPass);
    std::swap(store::MailboxChanged, run.MailboxChanged);
    std::swap(store::LastSeen, run.Seen);
    // The buffers must move together with the messages, whose lines are kept in them.
    std::swap(store::LoadBuffers, run.LoadBuffers);
}

void StoreTest::SetUp() {
    ProgramTest::SetUp();
    store::ResetRing();
    store::ResetMailboxState();
}

void StoreTest::TearDown() {
    // Undoes the set-up in reverse: the store is emptied before the base fixture is taken down.
    store::ResetRing();
    store::ResetMailboxState();
    ProgramTest::TearDown();
}

const std::string& StoreTest::Box() const { return frame::MailboxPath; }

void StoreTest::WriteBox(const std::string& data) { testsupport::WriteFile(Box(), data); }

std::string StoreTest::ReadBox() const { return testsupport::ReadFile(Box()); }

void StoreTest::AppendToBox(const std::string& data) { ASSERT_EQ(platform::AppendToFile(Box(), data), 0); }

std::string StoreTest::DateDaysAgo(int daysAgo) {
    datetime::CalendarDate today = datetime::Today();
    // Counting in day numbers lets the subtraction cross month and year ends.
    datetime::CalendarDate day = datetime::DateFromDayNumber(datetime::DayNumber(today) - daysAgo);
    return "08:00 - " + datetime::DayName(day) + ", " + datetime::DateText(day);
}

// Takes the first match in list order. Without one the test is marked failed and the current
// message stays as it was, but the calling test body runs on.
void StoreTest::MakeCurrent(const std::string& subject) {
    for (auto it = store::Messages.begin(); it != store::Messages.end(); ++it)
        if (it->Subject == subject) {
            store::CurrentMessage = it;
            return;
        }
    FAIL() << "no message " << subject;
}

} // namespace storetest
