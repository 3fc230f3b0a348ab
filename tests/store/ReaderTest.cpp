// The tolerant reader of the stored form, over byte buffers.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "store/MailboxReader.h"

using namespace std::string_literals;

namespace {

using storetest::Describe;

// Runs the mailbox reader over byte strings held in memory and checks which messages come out,
// with no mailbox file involved. A table pairs each input with the expected messages as one-line
// descriptions, and a single parameterized test parses the input and compares the lists. A
// separate test steps through one buffer with MailboxReader to check the byte ranges it reports,
// which the descriptions do not show.
struct ReadCase {
    const char* Name;
    std::string File;
    // The fields are joined by "|": sender, the rest of the sender line, date, copier, flags,
    // subject, transfer line, body. Body lines are joined by "/", so "/x/" is an empty line, x and
    // another empty line.
    std::vector<std::string> Expected;   // Describe() of each message
};

// It is 25 characters long, which matters in the case on field widths: the date field keeps 29, so
// " and" stays and the rest is cut.
const std::string D = "14:05 - Friday, 24 Dec 93";

std::vector<ReadCase> Cases() {
    return {
        {"empty file", "", {}},
        {"blank lines only", "\r\n\r\n  \r\n\t\r\n", {}},
        {"the example message", "FRED JIM\r\n" + D + "\r\n\r\nAUV4.2\r\nLunch\r\nAre we meeting at one?\r\n\f\r\n",
         {"FRED|JIM|" + D + "||AU|Lunch||Are we meeting at one?"}},
        {"V3.2 has no subject line", "FRED\r\n" + D + "\r\n\r\nV3.2\r\nfirst body line\r\n\f\r\n",
         {"FRED||" + D + "|||||first body line"}},
        {"V3.2 with T: the transfer line follows the flags",
         "FRED\r\n" + D + "\r\n\r\nTV3.2\r\nTF1 A.TXT\r\nbody\r\n\f\r\n", {"FRED||" + D + "||T||TF1 A.TXT|body"}},
        {"V3.4 has a subject line", "FRED\r\n" + D + "\r\n\r\nV3.4\r\nSubj\r\n\f\r\n", {"FRED||" + D + "|||Subj||"}},
        {"V3.39 is below 3.4", "FRED\r\n" + D + "\r\n\r\nV3.39\r\nbody\r\n\f\r\n", {"FRED||" + D + "|||||body"}},
        {"V10 is above 3.4", "FRED\r\n" + D + "\r\n\r\nV10\r\nSubj\r\n\f\r\n", {"FRED||" + D + "|||Subj||"}},
        {"the last V gives the version", "FRED\r\n" + D + "\r\n\r\nAV4.2UV3.2\r\nbody\r\n\f\r\n",
         {"FRED||" + D + "||AU|||body"}},
        {"no V is version 0", "FRED\r\n" + D + "\r\n\r\nAU\r\nbody\r\n\f\r\n", {"FRED||" + D + "||AU|||body"}},
        {"AIV4.2", "FRED\r\n" + D + "\r\n\r\nAIV4.2\r\nS\r\n\f\r\n", {"FRED||" + D + "||AI|S||"}},
        {"AFXV4.2 gives only A", "FRED\r\n" + D + "\r\n\r\nAFXV4.2\r\nS\r\n\f\r\n", {"FRED||" + D + "||A|S||"}},
        {"lower case and digits in flags are ignored", "FRED\r\n" + D + "\r\n\r\nau 7PV4.2\r\nS\r\n\f\r\n",
         {"FRED||" + D + "||P|S||"}},
        {"copier line", "FRED JIM\r\n" + D + "\r\nBOB\r\nV4.2\r\nS\r\n\f\r\n", {"FRED|JIM|" + D + "|BOB||S||"}},
        {"empty body: header then the end line", "FRED\r\n" + D + "\r\n\r\nV4.2\r\n\r\n\f\r\n",
         {"FRED||" + D + "|||||"}},
        {"a form feed followed by text is a body line",
         "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\n\fpage two\r\n\f \r\nend\r\n\f\r\n",
         {"FRED||" + D + "|||S||\fpage two/\f /end"}},
        {"empty body lines are kept", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\n\r\nx\r\n\r\n\f\r\n",
         {"FRED||" + D + "|||S||/x/"}},
        {"torn last message ends at the end of the file",
         "FRED\r\n" + D + "\r\n\r\nV4.2\r\nm1\r\n\f\r\nJIM\r\n" + D + "\r\n\r\nV4.2\r\nm2\r\nline one\r\nline t",
         {"FRED||" + D + "|||m1||", "JIM||" + D + "|||m2||line one/line t"}},
        {"torn inside the header", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nm1\r\n\f\r\nJIM\r\n14:0",
         {"FRED||" + D + "|||m1||", "JIM||14:0|||||"}},
        {"torn just after a line end", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\nlast\r\n",
         {"FRED||" + D + "|||S||last"}},
        {"torn end line without its line end", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\nlast\r\n\f",
         {"FRED||" + D + "|||S||last"}},
        {"blank lines, spaces and NULs between messages",
         "\r\n \r\nFRED\r\n" + D + "\r\n\r\nV4.2\r\nm1\r\n\f\r\n\r\n\r\n  \t\0\0\r\nJIM\r\n"s + D +
             "\r\n\r\nV4.2\r\nm2\r\n\f\r\n\r\n"s,
         {"FRED||" + D + "|||m1||", "JIM||" + D + "|||m2||"}},
        {"LF alone ends lines", "FRED JIM\n" + D + "\n\nUV4.2\nS\nbody\n\f\n", {"FRED|JIM|" + D + "||U|S||body"}},
        {"a CR inside a line is kept", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\na\rb\r\r\n\f\r\n",
         {"FRED||" + D + "|||S||a\rb\r"}},
        // A DOS end of text: a Ctrl-Z with only blanks, line ends and Ctrl-Z bytes after it.
        {"a trailing Ctrl-Z ends the data", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\nbody\r\n\x1a\r\n \t\r\n\x1a\x1a",
         {"FRED||" + D + "|||S||body"}},
        {"a Ctrl-Z with a message after it hides nothing",
         "FRED\r\n" + D + "\r\n\r\nV4.2\r\nm1\r\n\f\r\n\x1aJIM\r\n" + D + "\r\n\r\nV4.2\r\nm2\r\n\f\r\n\x1a\r\nBOB\r\n" +
             D + "\r\n\r\nV4.2\r\nm3\r\n\f\r\n\x1a",
         {"FRED||" + D + "|||m1||", "JIM||" + D + "|||m2||", "BOB||" + D + "|||m3||"}},
        {"a Ctrl-Z inside a line is a space", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\x1aT\r\nab\x1a\x1a" "cd\r\nx\r\n\f\r\n",
         {"FRED||" + D + "|||S T||ab  cd/x"}},
        {"a Ctrl-Z at a line's end is dropped, also on the end line",
         "FRED\r\n" + D + "\x1a\r\n\r\nV4.2\r\nS\r\nab\x1a\r\n\x1a\n\f\x1a\r\nJIM\r\n" + D + "\r\n\r\nV4.2\r\nm2\r\n\f\r\n",
         {"FRED||" + D + "|||S||ab/", "JIM||" + D + "|||m2||"}},
        {"NUL bytes inside lines are kept", "FRED\r\n" + D + "\r\n\r\nV4.2\r\nS\0x\r\na\0b\r\n\f\r\n"s,
         {"FRED||" + D + "|||S\0x||a\0b"s}},
        {"the sender line splits at its first space", "FRED  JIM BOB\r\n" + D + "\r\n\r\nV4.2\r\nS\r\n\f\r\n",
         {"FRED| JIM BOB|" + D + "|||S||"}},
        {"a long name is cut to 8", "ABCDEFGHIJK JIM\r\n" + D + "\r\n\r\nV4.2\r\nS\r\n\f\r\n",
         {"ABCDEFGH|JIM|" + D + "|||S||"}},
        {"a long name without a space is cut to 8", "ABCDEFGHIJK\r\n" + D + "\r\n\r\nV4.2\r\nS\r\n\f\r\n",
         {"ABCDEFGH||" + D + "|||S||"}},
        {"the sender line is read to 80 characters", "FRED " + std::string(100, 'r') + "\r\n" + D + "\r\n\r\nV4.2\r\nS\r\n\f\r\n",
         {"FRED|" + std::string(75, 'r') + "|" + D + "|||S||"}},
        {"fields are cut to their widths, the rest of the line skipped",
         "FRED\r\n" + D + " and more text\r\nCOPIERNAME\r\nTV4.2\r\n" + std::string(90, 's') + "\r\n" +
             std::string(30, 't') + "\r\n" + std::string(100, 'b') + "\r\n\f\r\n",
         {"FRED||" + D + " and|COPIERNA|T|" + std::string(80, 's') + "|" + std::string(25, 't') + "|" + std::string(80, 'b')}},
    };
}

// GoogleTest finds this by its name and signature and prints the case's name when a test fails,
// instead of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, ReadsTheMessages) {
    const ReadCase& c = GetParam();
    // Whole lists are compared, so a message too many, one missing or two in the wrong order fails
    // as well as a wrong field.
    EXPECT_EQ(Describe(store::ParseMailbox(c.File)), c.Expected);
}

// GoogleTest takes only letters, digits and underscores in a test name, so "V3.2 has no subject
// line" becomes "V3_2_has_no_subject_line". Names must stay unique after this: two that differ
// only in punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info) {
    std::string name;
    // The cast is needed because isalnum is undefined for a negative char.
    for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(TrickyFiles, ReaderTable, ::testing::ValuesIn(Cases()), CaseName);

TEST(Reader, MessageRangesCoverTheMessageAndItsEndLine) {
    std::string file = "\r\nFRED\r\n" + D + "\r\n\r\nV4.2\r\nS\r\nbody\r\n\f\r\n";
    store::MailboxReader reader(file);
    store::MessageView view;
    ASSERT_TRUE(reader.Next(view));
    // The blank line in front is not part of the message: its CR and LF are bytes 0 and 1, so the
    // message begins at 2.
    EXPECT_EQ(view.Begin, 2u);
    // The range takes in the end line with its line end, so it reaches the last byte of the file.
    EXPECT_EQ(view.End, file.size());
    // The body keeps the line end of its last line but not the end line.
    EXPECT_EQ(view.Body, "body\r\n");
    EXPECT_FALSE(reader.Next(view));
}

} // namespace
