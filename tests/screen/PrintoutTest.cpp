// The printout's bytes, as the printer and the filed message get them.

#include "ScreenFixture.h"
#include "screen/Printing.h"

namespace screen::test {
namespace {

// The rules are 79 characters wide, one short of an 80-column line.
const std::string Equals(79, '=');
const std::string Dashes(79, '-');

class PrintoutTest : public ScreenTest {};

TEST_F(PrintoutTest, PlainMessageToTheUserAloneHasNoOptionalLines) {
    Add(Spec().From("JIM").Recipients("FRED").Subject(" ").Body({"Line one", "Line two"}));
    std::string f;
    WritePrintout(f);
    // The layout has three forms of line end: CR LF, LF CR CR LF after a heading or rule, and LF
    // CR before the date. They are compared byte for byte, so a tidier but different line end
    // fails here.
    EXPECT_EQ(f, Equals + "\n\r\r\n" +
                     "Network  Mail  from  FRED's  mailbox.\n\r\r\n"
                     "From      : JIM\r\n"
                     "\n\rTue 22 Dec 26  9:15\n\r\r\n" +
                     Dashes + "\n\r\r\n" +
                     "Line one\r\n"
                     "Line two\r\n"
                     "\r\n" +
                     Equals + "\r\n");
}

TEST_F(PrintoutTest, CopierAddresseesFlagsAndSubjectEachGetTheirLine) {
    // The flags are added as P then A but printed as "A P ", in letter order with a space after
    // each. Recipients other than the user alone bring in the To line.
    Add(Spec().From("JIM").CopiedBy("ANN").Recipients("A*").Flags("PA").Subject("Lunch").Body({"At one?"}));
    std::string f;
    WritePrintout(f);
    EXPECT_EQ(f, Equals + "\n\r\r\n" +
                     "Network  Mail  from  FRED's  mailbox.\n\r\r\n"
                     "From      : JIM\r\n"
                     "Copied by : ANN\r\n"
                     "To        : A*\r\n"
                     "Flags     : A P \r\n"
                     "\n\rTue 22 Dec 26  9:15\n\r\r\n" +
                     Dashes + "\n\r\r\n" +
                     "Subject   : Lunch\n\r\r\n"
                     "At one?\r\n"
                     "\r\n" +
                     Equals + "\r\n");
}

TEST_F(PrintoutTest, ReceiptWithoutRecipientsOrBodyStillHasItsFrame) {
    Add(Spec().From("JIM").Recipients("").Body({}));
    std::string f;
    WritePrintout(f);
    EXPECT_EQ(f.find("To "), std::string::npos);
    // Only the empty line stands between the dashed rule and the closing rule when the body has no
    // lines.
    EXPECT_TRUE(f.ends_with(Dashes + "\n\r\r\n\r\n" + Equals + "\r\n"));
}

TEST_F(PrintoutTest, OwnMessageShowsItsAddresseesAndIsAppendedAfterWhatFHolds) {
    Add(Spec().From("FRED").Recipients("JIM").Subject("Hi"));
    std::string f = "before";
    WritePrintout(f);
    EXPECT_TRUE(f.starts_with("before" + Equals));
    // A message the user wrote names its addressee, unlike one sent to the user alone.
    EXPECT_NE(f.find("From      : FRED\r\nTo        : JIM\r\n"), std::string::npos);
}

TEST_F(PrintoutTest, BodyBytesPassUnchanged) {
    // The length of 5 is given because the NUL would otherwise end the text after three bytes. The
    // literal is split after 1b because the E would be read as another hex digit.
    const std::string raw = std::string("\x1b" "E\x0c\x00\xb3", 5);
    Add(Spec().Body({raw}));
    std::string f;
    WritePrintout(f);
    EXPECT_NE(f.find("\n\r\r\n" + raw + "\r\n\r\n"), std::string::npos);
}

// Linux text: every line end of the layout is one LF, so LF CR CR LF is a
// line end and an empty line; the lines are in the locale's character set.
struct LinuxTextCase {
    const char* Name;
    std::string Layout;
    std::string Codeset;
    std::string Text;
};

class LinuxTextTest : public ::testing::TestWithParam<LinuxTextCase> {};

TEST_P(LinuxTextTest, LineEndsBecomeLfAndTheTextTheLocalesSet) {
    const LinuxTextCase& c = GetParam();
    // The character set is passed in, so these cases do not depend on the locale the tests run
    // under.
    EXPECT_EQ(LayoutAsLinuxText(c.Layout, c.Codeset), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LinuxTextTest,
    ::testing::Values(
        LinuxTextCase{"EveryLineEndForm", "rule\n\r\r\nfrom\r\n\n\rdate\n\r\r\nbody\r\n\r\nend\r\n", "UTF-8",
                      "rule\n\nfrom\n\ndate\n\nbody\n\nend\n"},
        LinuxTextCase{"Utf8Glyphs", "caf\x82 \xC4\xCD \x01\r\n", "UTF-8", "caf\u00E9 \u2500\u2550 \u263A\n"},
        // Latin-1 has the letter; rules take the terminal's ASCII stand-ins.
        LinuxTextCase{"Latin1", "caf\x82 \xC4\xCD\r\n", "ISO-8859-1", "caf\xE9 -=\n"},
        LinuxTextCase{"Ascii", "caf\x82 \xC4\xB3\r\n", "ANSI_X3.4-1968", "caf? -|\n"},
        LinuxTextCase{"UnknownSetGetsStandIns", "\xC4x\r\n", "NO-SUCH-SET", "-x\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace screen::test
