// The block copier both sides of a transfer use, the transfer copy in the
// mail directory, and a delivery that carries a file.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "DeliveryFixture.h"
#include "addressing/Expansion.h"
#include "delivery/Deliver.h"
#include "delivery/TransferNames.h"
#include "frame/Program.h"
#include "netware/NetWare.h"
#include "platform/files/BlockIo.h"
#include "platform/base/Faults.h"
#include "platform/files/Files.h"
#include "platform/files/MailDirAt.h"
#include "store/Ring.h"

namespace delivery::test {
namespace {

using testsupport::Attributes;
using testsupport::ReadFile;
using testsupport::Row;
using testsupport::WriteFile;

// The letters repeat every 26 bytes, which does not divide the 4096-byte block: byte 4096 is 'o'
// (4096 % 26 = 14), not 'a'. A copy that repeated, dropped or swapped a block of the sizes used
// here therefore compares unequal.
std::string Bytes(size_t count) {
    std::string data;
    for (size_t i = 0; i < count; ++i) data += static_cast<char>('a' + i % 26);
    return data;
}

class CopyFileDataTest : public DeliveryTest {
protected:
    std::string Source() const { return Work.Slash() + "source"; }
    std::string Destination() const { return Work.Slash() + "copy"; }
    // The dots the copy printed on its row.
    std::string Dots() const { return Row(1); }
};

struct SizeCase {
    size_t Size;
    bool Copied;
    const char* Dots;
};

class CopySizeTest : public CopyFileDataTest, public ::testing::WithParamInterface<SizeCase> {};

// A dot stands for a block of up to 4096 bytes, the last one possibly short: 4096 bytes give one
// dot, 4097 give two and 3 * 4096 + 5 give four. Reaching the end of the file adds no dot, and a
// source of no bytes counts as a failed copy.
TEST_P(CopySizeTest, OneDotPerBlockAndAnEmptySourceFails) {
    const SizeCase& c = GetParam();
    WriteFile(Source(), Bytes(c.Size));
    CopyFileData(Source(), Destination(), UsersFile::Source);
    // The tests read the copier's outcome from this global flag, true for a finished copy and
    // false for a failed one, so it has to be checked before anything else sets it.
    EXPECT_EQ(netware::LockHeld, c.Copied);
    EXPECT_EQ(Dots(), c.Dots);
    if (c.Copied)
        EXPECT_EQ(ReadFile(Destination()), Bytes(c.Size));
    else
        EXPECT_FALSE(platform::Exists(Destination()));
}

// The size forms the test's name, so each size may appear only once: GoogleTest refuses duplicate
// names within a suite.
INSTANTIATE_TEST_SUITE_P(Sizes, CopySizeTest,
                         ::testing::Values(SizeCase{0, false, ""}, SizeCase{1, true, "."},
                                           SizeCase{4096, true, "."}, SizeCase{4097, true, ".."},
                                           SizeCase{3 * 4096 + 5, true, "...."}),
    [](const auto& info) { return std::to_string(info.param.Size) + "Bytes"; });

TEST_F(CopyFileDataTest, AReadErrorMidwayFailsTheCopyAndRemovesTheFragment) {
    WriteFile(Source(), Bytes(10000));
    // The last argument is the number of calls let through before the fault strikes. 10000 bytes
    // make three blocks (4096, 4096, 1808), so the first is copied and gets its dot and the second
    // read fails.
    platform::ScopedFault fault(platform::FaultPoint::BlockRead, EIO, 1);
    CopyFileData(Source(), Destination(), UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_EQ(Dots(), ".");
    EXPECT_FALSE(platform::Exists(Destination()));
}

TEST_F(CopyFileDataTest, AWriteErrorIsReportedAndFailsTheCopy) {
    WriteFile(Source(), Bytes(10000));
    platform::ScopedFault fault(platform::FaultPoint::BlockWrite, ENOSPC, 1);
    CopyFileData(Source(), Destination(), UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    // The transcript shows the order: the dot of the block that was written, a line break to leave
    // the row of dots, then the message with the full destination path.
    EXPECT_NE(Display.Transcript.find(".\nAn error occurred while writing to " + Destination() + "\n"),
              std::string::npos);
    EXPECT_FALSE(platform::Exists(Destination()));
}

TEST_F(CopyFileDataTest, ACloseThatLosesDataFailsTheCopy) {
    WriteFile(Source(), Bytes(100));
    // 100 bytes fit in one block, so reading and writing are over when the close fails. Success
    // may be reported only after the close, because a file system can hold back a write error
    // until then.
    platform::ScopedFault fault(platform::FaultPoint::BlockClose, EIO);
    CopyFileData(Source(), Destination(), UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(platform::Exists(Destination()));
}

TEST_F(CopyFileDataTest, AMissingSourceFailsAndLeavesNoDestination) {
    CopyFileData(Source(), Destination(), UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(platform::Exists(Destination()));
}

TEST_F(CopyFileDataTest, ADirectoryIsNoSource) {
    // POSIX lets a directory be opened for reading and fails only the read, so a successful open
    // does not prove that there is a file to copy.
    CopyFileData(Work.Path(), Destination(), UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(platform::Exists(Destination()));
}

// In a set-group-ID run the user's file reaches the mail directory only up
// to the limit; what was copied goes again.
TEST_F(CopyFileDataTest, APrivateTransferStopsAtTheLimit) {
    platform::UsePrivateMailDirectoryForTest(Mail.Slash(), ::open(Mail.Path().c_str(), O_RDONLY | O_DIRECTORY));
    const std::string copy = Mail.Slash() + "0000CAFE.TMF";
    WriteFile(Source(), "small");
    CopyFileData(Source(), copy, UsersFile::Source);
    EXPECT_TRUE(netware::LockHeld);
    EXPECT_EQ(ReadFile(copy), "small");

    const std::string big = Work.Slash() + "big";
    WriteFile(big, "");
    // Truncating upwards gives the file its size without writing 64 MB of data. One byte over the
    // limit is the smallest size that must be refused, so the test also catches a comparison that
    // is off by one.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(PrivateTransferLimit + 1)), 0);
    CopyFileData(big, Mail.Slash() + "0000BEEF.TMF", UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(platform::Exists(Mail.Slash() + "0000BEEF.TMF"));
    EXPECT_NE(testsupport::ScreenText().find("The file is larger than a transfer may carry (64 MB)."), std::string::npos);
}

TEST_F(CopyFileDataTest, ADestinationInAMissingDirectoryFails) {
    WriteFile(Source(), "data");
    CopyFileData(Source(), Work.Slash() + "none/copy", UsersFile::Source);
    EXPECT_FALSE(netware::LockHeld);
    // A failed copy may clean up its destination but must leave the user's own file as it was.
    EXPECT_EQ(ReadFile(Source()), "data");
}

class TransferTest : public DeliveryTest {
protected:
    // A message for JOE with T set and a file chosen.
    store::Message& PrepareTransfer(const std::string& data) {
        WriteFile(Work.Slash() + "MyFile.txt", data);
        Addressees({"JOE"});
        store::Message& m = Compose({"Here it is."});
        m.Flags.Add('T');
        m.Flags.Add('R');
        // The full path is what a sender chooses. Delivery cuts this global down to the bare name,
        // so a test that needs the path afterwards has to build it again.
        TransferName = Work.Slash() + "MyFile.txt";
        return m;
    }
    // The transfer copies in the mail directory.
    std::vector<std::string> Copies() const {
        // Everything except JOE's mailbox counts as a copy, whatever its name, so a stray file
        // left by a failed transfer shows up too. With other addressees their mailboxes would be
        // counted as well.
        std::vector<std::string> copies;
        for (const auto& name : MailDirNames())
            if (name != "JOE") copies.push_back(name);
        return copies;
    }
};

TEST_F(TransferTest, TheTransferCopyIsHiddenAndNamedOnlyAsACopyCanBe) {
    std::string path = CreateTransferTemp();
    ASSERT_FALSE(path.empty());
    std::string name = path.substr(frame::MailDir.size());
    EXPECT_EQ(path.substr(0, frame::MailDir.size()), frame::MailDir);
    EXPECT_LE(name.size(), 12u);
    // The transfer line joins the copy's name and the offered name with one space, so a space
    // inside the copy's name would make the line ambiguous.
    EXPECT_EQ(name.find(' '), std::string::npos);
    EXPECT_TRUE(IsGeneratedTransferName(name));
    // 0x06 is the DOS hidden bit (0x02) together with the system bit (0x04).
    EXPECT_EQ(Attributes(path), 0x06);
    EXPECT_EQ(ReadFile(path), "");
    // The first copy still exists here, so the second call has to find another name instead of
    // reusing or emptying that file.
    EXPECT_NE(CreateTransferTemp(), path);
}

TEST_F(TransferTest, NoTransferCopyWhenTheMailDirectoryIsGone) {
    frame::MailDir = Mail.Slash() + "gone/";
    // An empty path is how the caller learns that no copy could be created.
    EXPECT_EQ(CreateTransferTemp(), "");
}

TEST_F(TransferTest, ASentFileIsCopiedRecordedAndAnnounced) {
    store::Message& m = PrepareTransfer(Bytes(5000));
    Keys.Type("x");

    DeliverMessage();

    ASSERT_EQ(Copies().size(), 1u);
    const std::string copy = Copies()[0];
    EXPECT_EQ(ReadFile(MailPath(copy)), Bytes(5000));
    EXPECT_EQ(Attributes(MailPath(copy)), 0x06);
    EXPECT_EQ(m.TransferField, copy + " MyFile.txt");
    EXPECT_EQ(TransferName, "MyFile.txt");
    EXPECT_TRUE(m.Flags.Has('T'));
    // The stored form is the flags and version, an empty line, the transfer line, then the body.
    // The transfer line carries the copy's name for fetching the data and the bare name to offer,
    // never the sender's directory.
    EXPECT_NE(MailboxText("JOE").find("RTUV4.2\r\n\r\n" + copy + " MyFile.txt\r\nHere it is.\r\n"), std::string::npos);
    EXPECT_NE(Display.Transcript.find("Transferring " + Work.Slash() + "MyFile.txt to JOE\n"), std::string::npos);
    // 5000 bytes are two blocks, hence two dots.
    EXPECT_NE(Display.Transcript.find("..\n"), std::string::npos);
    EXPECT_NE(Display.Transcript.find("Transfer successful."), std::string::npos);
    EXPECT_NE(Display.Transcript.find("Strike a key"), std::string::npos);
}

TEST_F(TransferTest, ALongNameKeepsItsExtensionAndTheStemIsCut) {
    const std::pair<const char*, const char*> cases[] = {
        {"notes.txt", "notes.txt"},
        {"twelve.chars", "twelve.chars"},          // just fits
        {"newcomer-ann.txt", "newcomer.txt"},
        {"annual-report.html", "annual-.html"},    // four characters are an extension
        {"quarterly-figures.c", "quarterly-.c"},
        {"backup-2026.tar.gz", "backup-20.gz"},    // only after the last full stop
        {"minutes-of-the-board", "minutes-of-t"},  // no extension: cut
        {"figures.spreadsheet", "figures.spre"},   // five characters are none
        {".profile-backup", ".profile-bac"},       // a leading full stop starts none
        {"trailing-dot.", "trailing-dot"},
    };
    // The extension is kept with its full stop and the stem gets what is left of the 12:
    // annual-report.html keeps .html (5), leaving 7 for "annual-", and backup-2026.tar.gz keeps
    // .gz (3), leaving 9 for "backup-20". Where nothing counts as an extension, the first 12
    // characters are taken.
    for (auto [name, offered] : cases) EXPECT_EQ(OfferedTransferName(name, 12), offered) << name;
}

TEST_F(TransferTest, TheSenderIsToldTheNameALongOneIsOfferedUnder) {
    UseNetWare();
    Shell.LoggedOn = {"JOE"};
    store::Message& m = PrepareTransfer("x");
    WriteFile(Work.Slash() + "newcomer-ann.txt", "x");
    TransferName = Work.Slash() + "newcomer-ann.txt";
    DeliverMessage();
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_EQ(m.TransferField, Copies()[0] + " newcomer.txt");
    // 12 for the copy's name, 1 for the space and 12 for the offered name make 25, which is why
    // longer names are cut to 12.
    EXPECT_EQ(m.TransferField.size(), 25u) << "the transfer line is full";
    EXPECT_NE(MailboxText("JOE").find(Copies()[0] + " newcomer.txt\r\n"), std::string::npos);
    EXPECT_NE(Display.Transcript.find("Transfer successful.\nThe file will be offered to JOE as newcomer.txt: its name is too long.\n"),
              std::string::npos) << Display.Transcript;
    ASSERT_EQ(Shell.Broadcasts.size(), 1u);
    EXPECT_EQ(Shell.Broadcasts[0], "FRED has just mailed you the file, newcomer.txt");
}

TEST_F(TransferTest, TheNoticeNamesTheBareFile) {
    UseNetWare();
    Shell.LoggedOn = {"JOE"};
    PrepareTransfer("x");
    DeliverMessage();
    ASSERT_EQ(Shell.Broadcasts.size(), 1u);
    EXPECT_EQ(Shell.Broadcasts[0], "FRED has just mailed you the file, MyFile.txt");
}

// Told only once the message is in the mailbox; when it never got there the
// copy would never be collected, so it goes.
TEST_F(TransferTest, ACopyForAnAddresseeWhoGotNothingIsRemovedAndNotAnnounced) {
    UseNetWare();
    Shell.LoggedOn = {"JOE"};
    store::Message& m = PrepareTransfer("x");
    // The copy's one block passes; the append to JOE's mailbox fails.
    platform::ScopedFault full(platform::FaultPoint::BlockWrite, ENOSPC, 1);
    // JOE is the only addressee, so his failed append leaves nobody who could collect the copy.
    EXPECT_EQ(DeliverMessage(), 1);
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(Shell.Broadcasts.empty());
    // The message in memory must forget the file along with the copy, or it would go on naming one
    // that has been removed.
    EXPECT_EQ(m.TransferField, "");
    EXPECT_FALSE(m.Flags.Has('T'));
    // This line speaks of the copy alone. It is printed before the mailbox is written, so it stays
    // in the transcript although the delivery fails afterwards.
    EXPECT_NE(Display.Transcript.find("Transfer successful."), std::string::npos);
    EXPECT_NE(Display.Transcript.find("JOE - unable to finish writing to mailbox."), std::string::npos);
}

TEST_F(TransferTest, AFailedCopyDropsTheFileButDeliversTheMessage) {
    // An empty file is the simplest way to make the copy fail, since the copier refuses a source
    // of no bytes.
    store::Message& m = PrepareTransfer("");

    DeliverMessage();

    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(m.Flags.Has('T'));
    EXPECT_EQ(m.TransferField, "");
    EXPECT_NE(Display.Transcript.find("Transfer failed."), std::string::npos);
    // Without T the stored message has no transfer line at all: the body follows the empty line
    // directly.
    EXPECT_NE(MailboxText("JOE").find("RUV4.2\r\n\r\nHere it is.\r\n"), std::string::npos);
}

TEST_F(TransferTest, WithoutATransferCopyTheMessageGoesWithoutAFileAndWithoutTheOldOne) {
    store::Message& m = PrepareTransfer("data");
    // A field left from an earlier transfer. If it survived, JOE's message would offer that old
    // copy in place of the file chosen now.
    m.TransferField = "0A1B2C3D.TMF OLD.TXT";
    platform::ScopedFault fault(platform::FaultPoint::Create, EACCES);
    DeliverMessage();
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(m.Flags.Has('T'));
    EXPECT_EQ(m.TransferField, "");
    // Here T stays set, so the transfer line is still written, only empty: one more line break
    // than in the failed copy above, where T is dropped.
    EXPECT_NE(MailboxText("JOE").find("RTUV4.2\r\n\r\n\r\nHere it is.\r\n"), std::string::npos);
}

TEST_F(TransferTest, AFileWithoutBodyIsStillSent) {
    PrepareTransfer("data");
    store::Current().Body.clear();
    DeliverMessage();
    EXPECT_EQ(Copies().size(), 1u);
    // With no body lines the form feed comes straight after the transfer line. The file alone is
    // reason enough to deliver.
    EXPECT_NE(MailboxText("JOE").find("MyFile.txt\r\n\f\r\n"), std::string::npos);
}

} // namespace
} // namespace delivery::test
