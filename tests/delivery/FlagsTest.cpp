// The " Message to " screen: which flags it offers, how keys switch them,
// and the two dialogs it leads into.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DeliveryFixture.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "platform/TermIo.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

using testsupport::Row;

class FlagsTest : public DeliveryTest {
protected:
    // The flags go straight into the message, past the dialog's rules, so a test can start from a
    // state the screen would not offer, such as T with two addressees.
    store::Message& Start(const std::vector<std::string>& names, const std::string& flags = "") {
        Addressees(names);
        store::Message& m = Compose({"body"});
        for (char c : flags) m.Flags.Add(c);
        return m;
    }
    std::string Flags() { return store::Current().Flags.Letters(); }
    // Runs the dialog to its end; the screen as it was before the last key.
    void Choose(const std::string& keys, bool copying = false) {
        // Keys must be queued before the dialog runs, since it reads until ENTER and a queue that
        // runs dry ends in a Hangup.
        Keys.Type(keys);
        ChooseMessageFlags(copying);
    }
};

// Starting with P alone gives one line that says YES among lines that say NO, so a setting shown
// on the wrong line would be noticed.
TEST_F(FlagsTest, TheScreenShowsEveryOfferedFlagWithItsSetting) {
    Start({"JOE"}, "P");
    Keys.Type("\r");
    ChooseMessageFlags();
    EXPECT_EQ(Row(2), " Message to JOE");
    EXPECT_EQ(Row(5), "Current setting of flags for this message:");
    EXPECT_EQ(Row(7), "Recipient must Answer .   NO    Press \"A\" to change");
    EXPECT_EQ(Row(9), "Recipient must Print. .  YES    Press \"P\" to change");
    EXPECT_EQ(Row(11), "Recorded delivery . . .   NO    Press \"R\" to change");
    EXPECT_EQ(Row(13), "");
    EXPECT_EQ(Row(15), "Lock out edit/copy. . .   NO    Press \"L\" to change");
    EXPECT_EQ(Row(16), std::string(51, '\xC4'));
    EXPECT_EQ(Row(17), "Read message from file.   NO    Press \"F\" to change");
    EXPECT_EQ(Row(19), "Transfer a file . . . .   NO    Press \"T\" to change");
    EXPECT_EQ(Row(22), "Press ENTER when satisfied with your choices.");
    EXPECT_EQ(platform::TheScreen().AttrAt(25, 9), 0x70);
    EXPECT_EQ(platform::TheScreen().AttrAt(1, 2), 0x70);
}

struct OfferCase {
    const char* Name;
    bool NetWare;
    char Command;
    int Addressees;
    // Only I, F and T are listed, because their offer depends on the case; A, L and P are expected
    // to work in all of them.
    const char* Shown;   // letters with a line on the screen
};

class OfferTest : public FlagsTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, OnlyOfferedFlagsAreShownAndSwitched) {
    const OfferCase& c = GetParam();
    if (c.NetWare) UseNetWare();
    std::vector<std::string> names = {"ANN", "BOB", "JOE"};
    // Keeps the first names only: a count of 1 leaves ANN, 2 leaves ANN and BOB.
    names.resize(static_cast<size_t>(c.Addressees));
    Start(names);
    const std::string shown = c.Shown;
    Keys.Type("aplit\r");   // f left out: it would open its own dialog
    // The transfer dialog opens after ENTER has closed the flag screen, and only if T was
    // accepted, so its keys are queued only for those cases.
    if (shown.find('T') != std::string::npos) {
        Keys.Key(25);   // no file after all
        Keys.Type("\r");
    }
    // Only 'C' counts as copying; 'S' and 'A' both run the dialog as for a message being sent.
    ChooseMessageFlags(c.Command == 'C');
    const std::pair<char, const char*> labels[] = {
        {'I', "Immediate message"}, {'F', "Read message from file."}, {'T', "Transfer a file"}};
    // Searches the transcript, not the screen, because the transfer dialog may have replaced the
    // flag screen by now. The two sides must agree, so a label shown without being offered fails
    // as well.
    for (auto [letter, label] : labels)
        EXPECT_EQ(Display.Transcript.find(label) != std::string::npos, shown.find(letter) != std::string::npos)
            << letter;
    std::string expected = "ALP";
    if (shown.find('I') != std::string::npos) expected += 'I';
    if (shown.find('T') != std::string::npos) expected += 'T';
    // T switches R on, and so does I for a single addressee.
    if (shown.find('T') != std::string::npos || (shown.find('I') != std::string::npos && c.Addressees == 1))
        expected += 'R';
    // Flags() gives the letters in alphabetical order, whatever order they were switched on in.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Flags(), expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, OfferTest,
                         ::testing::Values(OfferCase{"SendToOne", false, 'S', 1, "FT"},
                                           OfferCase{"SendToThree", false, 'S', 3, "F"},
                                           OfferCase{"CopyToOne", false, 'C', 1, "T"},
                                           OfferCase{"NetWareToOne", true, 'S', 1, "IFT"},
                                           OfferCase{"NetWareToThree", true, 'A', 3, "IF"},
                                           OfferCase{"NetWareCopyToTwo", true, 'C', 2, "I"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ENTER alone is enough to drop T, while R stays. No keys are queued for a transfer dialog, so one
// that opened would end the test with a Hangup.
TEST_F(FlagsTest, SeveralAddresseesRemoveATransferFromACopiedMessage) {
    Start({"ANN", "JOE"}, "RT");
    Choose("\r", true);
    EXPECT_EQ(Flags(), "R");
}

TEST_F(FlagsTest, SwitchingOffTouchesNoOtherFlag) {
    Start({"JOE"});
    Keys.Type("tr\r");   // T on (R with it), R off
    Keys.Key(25);          // and no file in the transfer dialog
    Keys.Type("\r");
    ChooseMessageFlags();
    EXPECT_EQ(Flags(), "T");
}

// If the scan codes were taken for typed letters, the result would be "PR" instead of no flags.
TEST_F(FlagsTest, ExtendedKeysAndOtherKeysAreIgnored) {
    Start({"JOE"});
    Keys.Extended(82);   // Insert: its scan code is the letter R
    Keys.Extended(80);   // Down: P
    Keys.Type("xz1 \x1b");
    Keys.Type("\r");
    ChooseMessageFlags();
    EXPECT_EQ(Flags(), "");
}

// No ENTER follows the "a", so the dialog is still waiting when the keys run out.
TEST_F(FlagsTest, AHangupLeavesTheDialog) {
    Start({"JOE"});
    Keys.Type("a");
    EXPECT_THROW(ChooseMessageFlags(), platform::Hangup);
}

class ReadFromFileTest : public FlagsTest {};

TEST_F(ReadFromFileTest, TheFileBecomesTheBodyAndFIsNotKept) {
    testsupport::WriteFile(Work.Slash() + "note.txt", "one\r\ntwo\r\n");
    // Start leaves the line "body" in the message; without it, the lines compared below can come
    // only from the file.
    Start({"JOE"}).Body.clear();
    // The f only switches the flag; the ENTER after it closes the flag screen and brings up the
    // file name prompt, which reads the rest.
    Keys.Type("f\rnote.txt\r");
    ChooseMessageFlags();
    EXPECT_EQ(Lines(store::Current().Body), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Flags(), "");
    EXPECT_EQ(FileNameText, Work.Slash() + "note.txt");
    EXPECT_EQ(Row(1), " Reading the message in from a text file");
    EXPECT_EQ(Row(3), "You may read in any text file.  The first 23 lines of the file will");
    EXPECT_EQ(Row(5), "able to edit it before finally sending it to JOE.");
    EXPECT_EQ(Row(8), "the current directory.  You may also enter the full \"pathname\"");
    EXPECT_EQ(Row(11), "File name : " + Work.Slash() + "note.txt");
}

// The failed name costs one bell and one message, then the prompt returns. ENTER on the emptied
// line gives up without a further bell and leaves the body empty.
TEST_F(ReadFromFileTest, AnUnreadableNameAsksAgainUntilTheLineIsCleared) {
    Start({"JOE"}).Body.clear();
    Keys.Type("f\rmissing.txt\r");
    Keys.Key(25);   // clear the line
    Keys.Type("\r");
    ChooseMessageFlags();
    EXPECT_TRUE(store::Current().Body.empty());
    EXPECT_NE(Display.Transcript.find(Work.Slash() + "missing.txt is not available, or is empty."), std::string::npos);
    EXPECT_NE(Display.Transcript.find("and press ENTER if you decide not to read a file in."), std::string::npos);
    EXPECT_EQ(Display.Bells, 1);
}

// Where file names are case-sensitive, a folded name would not be found; the prompt would ask
// again and run out of keys.
TEST_F(ReadFromFileTest, TypedNamesKeepTheirCase) {
    testsupport::WriteFile(Work.Slash() + "Note.txt", "x\n");
    Start({"JOE"}).Body.clear();
    Keys.Type("f\rNote.txt\r");
    ChooseMessageFlags();
    EXPECT_EQ(Lines(store::Current().Body), std::vector<std::string>{"x"});
}

class TransferDialogTest : public FlagsTest {};

TEST_F(TransferDialogTest, AFileThatOpensIsChosen) {
    testsupport::WriteFile(Work.Slash() + "data.bin", "x");
    Start({"JOE"});
    Keys.Type("t\rdata.bin\r");
    ChooseMessageFlags();
    EXPECT_EQ(TransferName, Work.Slash() + "data.bin");
    // Only t was typed: R came with it.
    EXPECT_EQ(Flags(), "RT");
    EXPECT_EQ(Row(1), " Transferring a file to JOE");
    EXPECT_EQ(Row(3), "Enter the name of the file to be transferred to JOE with your message.");
    EXPECT_EQ(Row(5), "File name : " + Work.Slash() + "data.bin");
}

// Goes through a missing file, a path whose directory is missing, and an empty line, which ends
// the dialog. The messages are looked up in the transcript, since later writes may have cleared
// them from the screen.
TEST_F(TransferDialogTest, EachFailureIsNamedAndClearingGivesUpTheFile) {
    std::filesystem::create_directory(Work.Slash() + "dir");
    Start({"JOE"});
    Keys.Type("t\rmissing\r");
    Keys.Key(25);
    // The prompt starts with the working directory already on the line, so "missing" above is
    // reported with its full path; after the line is cleared, "none/x" stands alone.
    Keys.Type("none/x\r");
    Keys.Key(25);
    Keys.Type("\r");
    ChooseMessageFlags();
    EXPECT_TRUE(TransferName.empty());
    EXPECT_EQ(Flags(), "RT");   // T stays; the message goes without a file
    EXPECT_NE(Display.Transcript.find(Work.Slash() + "missing does not exist."), std::string::npos);
    EXPECT_NE(Display.Transcript.find("none/x - incorrect path."), std::string::npos);
    EXPECT_NE(Display.Transcript.find("and press ENTER if you decide not to transfer a file."), std::string::npos);
}

TEST_F(TransferDialogTest, ADirectoryIsNotAFileToSend) {
    std::filesystem::create_directory(Work.Slash() + "dir");
    Start({"JOE"});
    Keys.Type("t\rdir\r");
    // The refused name is still on the line, so it must be cleared before ENTER can mean that no
    // file is wanted.
    Keys.Key(25);
    Keys.Type("\r");
    ChooseMessageFlags();
    // Not "does not exist": it does, and it is not a file.
    EXPECT_NE(Display.Transcript.find(Work.Slash() + "dir - not a regular file. (Is a directory)"), std::string::npos);
}

} // namespace
} // namespace delivery::test
