// The printout's bytes, as the printer and the filed message get them.

#include "ScreenFixture.h"
#include "screen/Printing.h"

namespace screen::test {
namespace {

const std::string Equals(79, '=');
const std::string Dashes(79, '-');

class PrintoutTest : public ScreenTest {};

TEST_F(PrintoutTest, PlainMessageToTheUserAloneHasNoOptionalLines) {
    Add(Spec().From("JIM").Recipients("FRED").Subject(" ").Body({"Line one", "Line two"}));
    std::string f;
    WritePrintout(f);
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
    EXPECT_TRUE(f.ends_with(Dashes + "\n\r\r\n\r\n" + Equals + "\r\n"));
}

TEST_F(PrintoutTest, OwnMessageShowsItsAddresseesAndIsAppendedAfterWhatFHolds) {
    Add(Spec().From("FRED").Recipients("JIM").Subject("Hi"));
    std::string f = "before";
    WritePrintout(f);
    EXPECT_TRUE(f.starts_with("before" + Equals));
    EXPECT_NE(f.find("From      : FRED\r\nTo        : JIM\r\n"), std::string::npos);
}

TEST_F(PrintoutTest, BodyBytesPassUnchanged) {
    const std::string raw = std::string("\x1b" "E\x0c\x00\xb3", 5);
    Add(Spec().Body({raw}));
    std::string f;
    WritePrintout(f);
    EXPECT_NE(f.find("\n\r\r\n" + raw + "\r\n\r\n"), std::string::npos);
}

} // namespace
} // namespace screen::test
