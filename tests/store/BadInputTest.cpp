// Mailboxes that no program of this system wrote: whatever they hold loads
// without crash, hang or over-read and is written back in the stored form.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"

namespace {

// Parses the bytes and formats each message again, which gives the stored form of whatever the
// reader made of them.
std::string Canonical(std::string_view data) {
    std::string out;
    for (const store::Message& m : store::ParseMailbox(data)) out += store::FormatMessage(m);
    return out;
}

// The stored form is a fixed point of reading and writing.
void ExpectCanonicalFixedPoint(std::string_view data) {
    // Two things are checked: the rewritten form reads back as the same messages, so nothing read
    // is lost in writing, and writing it once more changes no byte.
    std::string once = Canonical(data);
    EXPECT_EQ(store::ParseMailbox(once), store::ParseMailbox(data));
    EXPECT_EQ(Canonical(once), once);
}

std::string RandomBytes(unsigned seed, size_t size, std::string_view alphabet = {}) {
    // A fixed seed gives the same bytes on each run, so a failing seed from the trace can be tried
    // again. An empty alphabet means the full range of byte values.
    std::mt19937 gen(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = alphabet.empty() ? static_cast<char>(gen() & 0xFF) : alphabet[gen() % alphabet.size()];
    return data;
}

// Three messages that differ in form: the first has a copier, a transfer line and a body line that
// begins with a form feed, the second uses LF alone and V3.2 without a subject, the third has an
// empty body.
const std::string Sample =
    "FRED JIM\r\n14:05 - Friday, 24 Dec 93\r\nBOB\r\nATUV4.2\r\nLunch\r\nTF1 A.TXT\r\nAre we\r\n\fmeeting\r\n\f\r\n"
    "\r\nJIM\n09:00 - Monday, 21 Dec 26\n\nV3.2\nold style\n\f\n"
    "ANN FRED\r\n10:00 - Monday, 21 Dec 26\r\n\r\nV4.2\r\n\r\n\f\r\n";

TEST(BadInput, EveryCutOfAMailboxReadsAndWritesBack) {
    // The bound is inclusive, so the cuts run from the empty file to the whole sample.
    for (size_t cut = 0; cut <= Sample.size(); ++cut) {
        SCOPED_TRACE(cut);
        ExpectCanonicalFixedPoint(std::string_view(Sample).substr(0, cut));
    }
}

TEST(BadInput, RandomBytesReadAndWriteBack) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        ExpectCanonicalFixedPoint(RandomBytes(seed, 4096));
        // Mostly line structure, so that many messages form.
        ExpectCanonicalFixedPoint(RandomBytes(seed, 4096, "\r\n\n\f\f AUTV4.2x\x1a\0"));
    }
}

class BadMailbox : public storetest::StoreTest {
protected:
    // Loads and rewrites the mailbox; the result must be the stored form of
    // what was read.
    void LoadAndRewrite(const std::string& data) {
        // Ring and counters are cleared because one test may load several mailboxes, and the count
        // below must cover this one alone.
        store::ResetRing();
        store::ResetMailboxState();
        WriteBox(data);
        store::LoadMailbox(0);
        store::RewriteMailbox();
        std::string written = ReadBox();
        EXPECT_EQ(Canonical(written), written);
        // The loader's count is held against a direct parse of the same bytes.
        EXPECT_EQ(store::MessageCount, static_cast<long>(store::ParseMailbox(data).size()));
    }
};

TEST_F(BadMailbox, OneHugeLine) {
    LoadAndRewrite(std::string(20'000'000, 'x'));
    ASSERT_EQ(store::Messages.size(), 1u);
    // With no space and no line end the whole text is the sender's name, cut to 8 characters.
    EXPECT_EQ(store::Current().From, "xxxxxxxx");
}

TEST_F(BadMailbox, OneHugeBodyLine) {
    LoadAndRewrite("FRED\r\n\r\n\r\nV4.2\r\nS\r\n" + std::string(20'000'000, 'b') + "\r\n\f\r\n");
    ASSERT_EQ(store::Messages.size(), 1u);
    // The body line is cut to 80 characters and the rest skipped, so it does not spill into
    // further lines.
    EXPECT_EQ(store::Current().Body.Lines().front().Text, std::string(80, 'b'));
}

TEST_F(BadMailbox, AMillionEmptyLines) {
    std::string lines;
    for (int i = 0; i < 1'000'000; ++i) lines += "\r\n";
    LoadAndRewrite(lines);
    // Empty lines before a message are skipped, while the same lines inside a body, in the second
    // load, are each kept.
    EXPECT_TRUE(store::Messages.empty());
    LoadAndRewrite("FRED\r\n\r\n\r\nV4.2\r\nS\r\n" + lines + "\f\r\n");
    EXPECT_EQ(store::Current().Body.size(), 1'000'000u);
}

TEST_F(BadMailbox, NulBytes) {
    // NULs count as blank between messages, so a million of them form no message.
    LoadAndRewrite(std::string(1'000'000, '\0'));
    EXPECT_TRUE(store::Messages.empty());
    LoadAndRewrite(std::string("FRED\0 JIM\r\n\0\r\n\0\r\n\0V4.2\r\n\0\r\n\0\0\r\n\f\r\n", 32));
}

TEST_F(BadMailbox, RandomBytes) {
    for (unsigned seed = 100; seed < 105; ++seed) LoadAndRewrite(RandomBytes(seed, 1'000'000));
}

} // namespace
