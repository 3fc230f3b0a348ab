// The reader's scan against a plain line-by-line reading, and the identity
// it gives: the same for a message however its lines stand in the file and
// whether worked out from the file, the ring or the written form.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/StoredCopies.h"

using namespace std::string_literals;

namespace {

using storetest::Msg;

// What one message reads as, every field the view gives.
struct Read {
    size_t Begin = 0, End = 0;
    std::string From, Recipients, DateStamp, CopiedBy, Flags, Subject, TransferField, Body;
    bool BodyExact = true, Complete = false;
    store::MessageIdentity Identity;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Read& r) {
    const std::string fields = r.From + "|" + r.Recipients + "|" + r.DateStamp + "|" + r.CopiedBy + "|" + r.Flags +
                               "|" + r.Subject + "|" + r.TransferField + "|" + r.Body;
    return os << r.Begin << "-" << r.End << " " << testing::PrintToString(fields) << (r.BodyExact ? " exact" : "")
              << (r.Complete ? " complete" : "") << " " << r.Identity.A;
}

std::vector<Read> ReadAll(std::string_view data) {
    std::vector<Read> all;
    store::MailboxReader reader(data);
    store::MessageView v;
    while (reader.Next(v))
        all.push_back({v.Begin, v.End, std::string(v.From), std::string(v.Recipients), std::string(v.DateStamp),
                       std::string(v.CopiedBy), v.Flags.Letters(), std::string(v.Subject), std::string(v.TransferField),
                       std::string(v.Body), v.BodyExact, v.Complete, v.Identity});
    return all;
}

// The plain reading: one search for each line feed, the line trimmed and
// cut on its own, the identity fed line by line.
std::string_view PlainLine(std::string_view data, size_t& pos) {
    if (pos >= data.size()) return {};
    size_t start = pos;
    size_t end = data.find('\n', start);
    pos = end == std::string_view::npos ? data.size() : end + 1;
    if (end == std::string_view::npos) end = data.size();
    if (end > start && data[end - 1] == '\r') --end;
    while (end > start && data[end - 1] == '\x1a') --end;
    return data.substr(start, end - start);
}

std::vector<Read> PlainReadAll(std::string_view input) {
    // The data as the reader cleans it when it meets a Ctrl-Z.
    store::MailboxReader cleaner(input);
    store::MessageView ignored;
    while (cleaner.Next(ignored)) {
    }
    std::string_view data = cleaner.Data();
    std::vector<Read> all;
    size_t pos = 0;
    for (;;) {
        while (pos < data.size() && static_cast<unsigned char>(data[pos]) <= 32) ++pos;
        if (pos >= data.size()) return all;
        Read r;
        r.Begin = pos;
        std::string sender(PlainLine(data, pos).substr(0, 80));
        size_t space = sender.find(' ');
        r.From = sender.substr(0, std::min<size_t>(space, 8));
        if (space != std::string::npos) r.Recipients = sender.substr(space + 1);
        r.DateStamp = PlainLine(data, pos).substr(0, 29);
        r.CopiedBy = PlainLine(data, pos).substr(0, 8);
        store::FlagsReading flags = store::ReadFlagsLine(PlainLine(data, pos));
        r.Flags = flags.Flags.Letters();
        if (flags.Subject) r.Subject = PlainLine(data, pos).substr(0, 80);
        if (flags.Flags.Has('T')) r.TransferField = PlainLine(data, pos).substr(0, 25);
        store::IdentityHasher identity(r.From, r.DateStamp, r.Subject);
        size_t bodyBegin = pos, bodyEnd = pos;
        while (pos < data.size()) {
            std::string_view line = PlainLine(data, pos);
            if (line == "\f") {
                r.Complete = true;
                break;
            }
            // Exact: the line and CR LF, nothing else, as a rewrite writes it.
            if (line.size() > 80 || pos - bodyEnd != line.size() + 2 || data.substr(pos - 2, 2) != "\r\n")
                r.BodyExact = false;
            identity.BodyLine(line.substr(0, 80));
            bodyEnd = pos;
        }
        r.Body = data.substr(bodyBegin, bodyEnd - bodyBegin);
        r.End = pos;
        r.Identity = identity.Finish();
        all.push_back(r);
    }
}

const std::string D = "14:05 - Friday, 24 Dec 93";
const std::string Header = "FRED JIM\r\n" + D + "\r\n\r\nAV4.2\r\nLunch\r\n";

// Files whose line ends fall on and around the scan's 64-byte steps, and
// the forms a line can stand in.
std::vector<std::string> EdgeFiles() {
    std::vector<std::string> files = {
        "",
        "\r\n\r\n",
        Header + "\f\r\n",
        Header + "body\r\n\f\r\n",
        Header + "body\n\f\n",
        Header + "body\r\nlast\r",
        Header + std::string(80, 'x') + "\r\n" + std::string(81, 'y') + "\r\n" + std::string(200, 'z') + "\r\n\f\r\n",
        Header + "a\x1a\r\nb\x1a\x1a" "c\r\n\f\x1a\r\n" + Header + "x\r\n\f\r\n\x1a\r\n",
        Header + "\f \r\n\fpage\r\n\r\n\f\r\n",
        "FRED\r\n" + D + "\r\n\r\nTV3.2\r\nTF1 A.TXT\r\nbody\r\n\f\r\n",
        Header + "torn",
        Header + "a\r\r\nb\rc\r\n\f",
    };
    for (size_t shift = 0; shift < 70; ++shift)
        files.push_back(std::string(shift, '\n') + Header + std::string(shift, 'b') + "\r\n" + std::string(63, 'c') +
                        "\r\n\f\r\n" + Header + "x\r\n\f\r\n");
    return files;
}

// Bytes made of the pieces a mailbox is made of, in any order.
std::string RandomFile(std::mt19937& random) {
    static const std::vector<std::string> pieces = {"FRED", " ", "JIM", "\r\n", "\n", "\r", "\f", "\f\r\n", "\x1a",
                                                    "V4.2", "V3.2", "T", "AU", "\0"s, "\t", "abc", D,
                                                    std::string(40, 'w'), std::string(79, 'v')};
    std::string file;
    const size_t count = random() % 60;
    for (size_t i = 0; i < count; ++i) file += pieces[random() % pieces.size()];
    return file;
}

TEST(Scan, ReadsWhatAPlainLineByLineReadingReads) {
    for (const std::string& file : EdgeFiles())
        EXPECT_EQ(ReadAll(file), PlainReadAll(file)) << testing::PrintToString(file);
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        const std::string file = RandomFile(random);
        ASSERT_EQ(ReadAll(file), PlainReadAll(file)) << testing::PrintToString(file);
    }
}

struct HeldCase {
    const char* Name;
    std::string Stored;
};

// A message as stored, read into the ring with its lines in the buffer and
// with lines of its own, and written again: one identity throughout.
TEST(Identity, IsTheSameReadHeldAndWritten) {
    const std::vector<HeldCase> cases = {
        {"line feeds alone", "FRED\n" + D + "\n\nV4.2\nS\nbody\n\nend\n\f\n"},
        {"lines over 80", Header + std::string(81, 'x') + "\r\n" + std::string(300, 'y') + "\r\n\f\r\n"},
        {"lines of exactly 80", Header + std::string(80, 'x') + "\r\n" + std::string(80, 'y') + "\r\n\f\r\n"},
        {"an empty body", Header + "\f\r\n"},
        {"one empty line", Header + "\r\n\f\r\n"},
        {"a form feed and a space", Header + "\f \r\n\f\r\n"},
        {"a Ctrl-Z inside a line", Header + "a\x1a" "b\r\n\f\r\n"},
        {"Ctrl-Z bytes before line ends", Header + "ab\x1a\x1a\r\ncd\x1a\n\f\r\n"},
        {"a flags line without a subject", "FRED\r\n" + D + "\r\n\r\nUV3.2\r\nbody\r\n\f\r\n"},
        {"a transfer field", "FRED\r\n" + D + "\r\n\r\nTV4.2\r\nS\r\nTF1 A.TXT\r\nbody\r\n\f\r\n"},
        {"a CR inside and before a line end", Header + "a\rb\r\r\n\f\r\n"},
        {"NUL bytes", Header + "a\0\0\0\0\0\0\0\0b\r\n\0\r\n\f\r\n"s},
        {"torn", Header + "body\r\nla"},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.Name);
        store::MailboxReader reader(c.Stored);
        store::MessageView view;
        store::Message loaded;
        ASSERT_TRUE(reader.Next(view, &loaded));
        const store::Message own = store::ToMessage(view);
        EXPECT_EQ(store::IdentityAsHeld(loaded), view.Identity);
        EXPECT_EQ(store::IdentityAsHeld(own), view.Identity);
        EXPECT_EQ(store::IdentityAsWritten(loaded), view.Identity);
        EXPECT_EQ(store::IdentityAsWritten(own), view.Identity);
        EXPECT_EQ(ReadAll(c.Stored), PlainReadAll(c.Stored));
    }
}

// A message of the ring whose lines the writer changes is still the copy
// written of it; one whose line holds a line break is not two lines.
TEST(Identity, AMessageIsStillTheCopyWrittenOfIt) {
    const std::vector<store::Message> held = {
        Msg("S", {"\f"}), Msg("S", {"a\nb"}), Msg("S", {std::string(100, 'x')}), Msg("S", {"a\x1a" "b", "c\x1a"}),
        Msg("S\nT", {"x"}), Msg("", {}), Msg("S", {"", ""}),
    };
    for (const store::Message& m : held) {
        SCOPED_TRACE(testing::PrintToString(storetest::Describe(m)));
        const std::string written = store::FormatMessage(m);
        store::MailboxReader reader(written);
        store::MessageView view;
        ASSERT_TRUE(reader.Next(view));
        EXPECT_TRUE(store::StillTheSame(m, store::StoredCopyOf(view)));
    }
    EXPECT_EQ(store::IdentityAsHeld(Msg("S", {"a\r\nb"})), std::nullopt);
    const std::string twoLines = store::FormatMessage(Msg("S", {"a", "b"}));
    store::MailboxReader reader(twoLines);
    store::MessageView view;
    ASSERT_TRUE(reader.Next(view));
    EXPECT_FALSE(store::StillTheSame(Msg("S", {"a\r\nb"}), store::StoredCopyOf(view)));
    EXPECT_TRUE(store::StillTheSame(Msg("S", {"a", "b"}), store::StoredCopyOf(view)));
}

store::MessageIdentity IdentityOf(const std::string& stored) {
    store::MailboxReader reader(stored);
    store::MessageView view;
    EXPECT_TRUE(reader.Next(view));
    return view.Identity;
}

TEST(Identity, DiffersWhereTheMessagesDiffer) {
    const std::string v32 = "FRED\r\n" + D + "\r\n\r\nV3.2\r\n";
    const std::string v42 = "FRED\r\n" + D + "\r\n\r\nV4.2\r\n";
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {Header + "ab\r\nc\r\n\f\r\n", Header + "a\r\nbc\r\n\f\r\n"},
        {v42 + "ab\r\nc\r\n\f\r\n", v42 + "a\r\nbc\r\n\f\r\n"},   // across the subject's end
        {v42 + "\r\n\f\r\n", v32 + "\r\n\f\r\n"},                 // an empty subject, or an empty body line
        {Header + "\f\r\n", Header + "\r\n\f\r\n"},
        {Header + "a\r\n\f\r\n", Header + "a\r\n\r\n\f\r\n"},
        {Header + "a\r\n\f\r\n", Header + "a\0\r\n\f\r\n"s},
        {Header + "abcdefgh\r\n\f\r\n", Header + "abcdefgh\0\0\r\n\f\r\n"s},
        {Header + "a\r\n\f\r\n", "JIM\r\n" + D + "\r\n\r\nV4.2\r\nLunch\r\na\r\n\f\r\n"},
        {Header + "a\r\n\f\r\n", "FRED\r\n" + D + "X\r\n\r\nV4.2\r\nLunch\r\na\r\n\f\r\n"},
    };
    for (const auto& [a, b] : pairs) EXPECT_NE(IdentityOf(a), IdentityOf(b)) << testing::PrintToString(a);
    // What the identity leaves out: flags, addressing, the subject's presence
    // when empty, how lines end.
    EXPECT_EQ(IdentityOf(v32 + "x\r\n\f\r\n"), IdentityOf(v42 + "\r\nx\r\n\f\r\n"));
    EXPECT_EQ(IdentityOf("FRED A B\r\n" + D + "\r\nBOB\r\nAUV4.2\r\nLunch\r\nx\r\n\f\r\n"),
              IdentityOf(Header + "x\n\f\n"));
}

TEST(FieldsDigest, TellsTheFieldsApart) {
    EXPECT_EQ(store::FieldsDigest("FRED JIM", "BOB"), store::FieldsDigest("FRED JIM", "BOB"));
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"", ""}, {"A", ""}, {"", "A"}, {"AB", ""}, {"A", "B"}, {"A\0"s, ""}, {"ABCDEFGH", ""},
        {"ABCDEFG", "H"}, {"ABCDEFG\x0f", ""}, {std::string(80, 'r'), ""}, {std::string(79, 'r'), "r"},
    };
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = i + 1; j < fields.size(); ++j)
            EXPECT_NE(store::FieldsDigest(fields[i].first, fields[i].second),
                      store::FieldsDigest(fields[j].first, fields[j].second))
                << i << " " << j;
}

} // namespace
