/*
 * Runs RunUnhide on real files in a temporary directory and checks both the listing it prints and
 * the attributes left on disk. The fixture builds a fresh tree for each test, and Run folds
 * output, error text and exit status into one string to compare. Files that must stay untouched
 * start with attributes that clearing would visibly change.
 */
#include "unhide/Unhide.h"

#include "platform/DosAttrib.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace unhide {
namespace {

using platform::GetDosAttributes;
using platform::SetDosAttributes;

// A mail directory with mailboxes in every attribute state, a subdirectory,
// a symbolic link and a file beside the mail directory.
class UnhideRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/unhide.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        mail_ = root_ + "/mail";
        std::filesystem::create_directory(mail_);
        // Attributes need user extended attributes here, so without them the test body is skipped;
        // TearDown still runs and removes the tree.
        if (!platform::UserXattrsSupported(mail_)) GTEST_SKIP() << "no user extended attributes in /tmp";
        // 0x23 is archive (0x20), hidden (0x02) and read-only (0x01); 0x06 below is hidden and
        // system (0x04).
        Make(mail_ + "/ANN", 0x23);
        Make(mail_ + "/BOB", 0x00);
        Make(mail_ + "/CLUB.LST", 0x06);
        Make(root_ + "/OUTSIDE", 0x03);
        std::filesystem::create_directory(mail_ + "/SUBDIR");
        ASSERT_TRUE(SetDosAttributes(mail_ + "/SUBDIR", 0x03));
        // Following this link would clear the 0x03 on OUTSIDE, which is how the tests notice it.
        std::filesystem::create_symlink(root_ + "/OUTSIDE", mail_ + "/LINK");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    static void Make(const std::string& path, uint8_t attr) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its attributes are set.
        std::ofstream(path) << "From: X\r\n";
        if (attr != 0) {
            ASSERT_TRUE(SetDosAttributes(path, attr));
        }
    }
    static std::string Run(std::optional<std::string_view> mail, std::optional<std::string_view> mask,
                           std::string_view variable = "MAIL") {
        std::ostringstream out, err;
        const int code = RunUnhide(variable, mail, mask, out, err);
        // Any error text makes the result that text plus the status in brackets, such as "[3]",
        // and leaves out whatever went to out. Without error text the status must be 0.
        if (!err.str().empty()) return err.str() + "[" + std::to_string(code) + "]";
        EXPECT_EQ(code, 0);
        return out.str();
    }
    std::string Line(const std::string& name) const { return mail_ + "/" + name + "\n"; }

    std::string root_;
    std::string mail_;
};

TEST_F(UnhideRun, ListsRegularFilesInOrderAndClearsOnlyReadOnlyHiddenSystem) {
    EXPECT_EQ(Run(mail_, std::nullopt), Line("ANN") + Line("BOB") + Line("CLUB.LST"));
    // 0x23 without the bits 0x07 leaves 0x20: the archive bit survives.
    EXPECT_EQ(GetDosAttributes(mail_ + "/ANN"), 0x20);
    EXPECT_EQ(GetDosAttributes(mail_ + "/BOB"), 0x00);
    EXPECT_EQ(GetDosAttributes(mail_ + "/CLUB.LST"), 0x00);
    EXPECT_EQ(GetDosAttributes(mail_ + "/SUBDIR"), 0x03);
    EXPECT_EQ(GetDosAttributes(root_ + "/OUTSIDE"), 0x03) << "reached through the link";
}

// File names come from anyone who can write to the mail directory: their
// control characters never reach the terminal.
TEST_F(UnhideRun, ControlCharactersInANameAreShownAsQuestionMarks) {
    // Starts again from an empty directory so that the fixture's mailboxes do not appear in the
    // listing.
    std::filesystem::remove_all(mail_);
    std::filesystem::create_directory(mail_);
    Make(mail_ + "/E\x1b]0;x\x07", 0x02);
    // The literal is split because "2" is a hex digit and would otherwise join the \x9b escape. C2
    // 9B is one control character in UTF-8 and shows as a single "?", while C3 A9 is a printable
    // letter and passes unchanged.
    Make(mail_ + "/F\xc2\x9b" "2J\xc3\xa9", 0x02);
    EXPECT_EQ(Run(mail_, std::nullopt), Line("E?]0;x?") + Line("F?2J\xc3\xa9"));
    // The replacement affects only what is shown; the attributes are cleared under the real name.
    EXPECT_EQ(GetDosAttributes(mail_ + "/E\x1b]0;x\x07"), 0x00);
}

TEST_F(UnhideRun, MailWithOrWithoutTrailingSlashOrBlanksListsTheSame) {
    const std::string expected = Line("ANN") + Line("BOB") + Line("CLUB.LST");
    EXPECT_EQ(Run(mail_, "*.*"), expected);
    EXPECT_EQ(Run(mail_ + "/", "*.*"), expected);
    // The joined string is a temporary, but it lives until the whole expression ends, so the view
    // passed to Run stays valid during the call.
    EXPECT_EQ(Run("  " + mail_ + "//  ", "*.*"), expected);
}

TEST_F(UnhideRun, MaskChoosesTheFilesListedAndChanged) {
    EXPECT_EQ(Run(mail_, "ann"), Line("ANN"));
    EXPECT_EQ(GetDosAttributes(mail_ + "/ANN"), 0x20);
    // CLUB.LST keeps 0x06 because the mask "ann" did not select it.
    EXPECT_EQ(GetDosAttributes(mail_ + "/CLUB.LST"), 0x06);

    EXPECT_EQ(Run(mail_, "*.lst"), Line("CLUB.LST"));
    EXPECT_EQ(GetDosAttributes(mail_ + "/CLUB.LST"), 0x00);

    EXPECT_EQ(Run(mail_, "NOBODY"), "");
    // SUBDIR and LINK match by name, yet neither is a regular file, so nothing is listed and the
    // status is still 0.
    EXPECT_EQ(Run(mail_, "SUBDIR"), "");
    EXPECT_EQ(Run(mail_, "LINK"), "");
}

TEST_F(UnhideRun, MaskCannotReachOutsideTheMailDirectory) {
    // A mask holding "/" matches no name, whether the path is relative or absolute.
    EXPECT_EQ(Run(mail_, "../OUTSIDE"), "");
    EXPECT_EQ(Run(mail_, root_ + "/OUTSIDE"), "");
    EXPECT_EQ(GetDosAttributes(root_ + "/OUTSIDE"), 0x03);
}

TEST_F(UnhideRun, UnsetMailOrMissingDirectoryChangesNothing) {
    // Unset, empty and all-blank values are treated alike.
    for (const auto mail : {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
                            std::optional<std::string_view>{"   "}})
        EXPECT_EQ(Run(mail, std::nullopt), "Environment variable MAIL is not set.\nSet DIRMAIL to the mail directory.\n[3]");
    // An empty DIRMAIL is a mistake of its own: MAIL is not read then.
    EXPECT_EQ(Run("  ", std::nullopt, "DIRMAIL"), "Environment variable DIRMAIL is empty.\n[3]");
    // A directory that cannot be listed gives empty output and status 0, unlike a missing
    // variable, which gives 3.
    EXPECT_EQ(Run(mail_ + "/nothing-here", std::nullopt), "");
    EXPECT_EQ(Run(mail_ + "/ANN", std::nullopt), "") << "a file is not a mail directory";
    // ANN still has its starting 0x23, so none of the runs above changed it.
    EXPECT_EQ(GetDosAttributes(mail_ + "/ANN"), 0x23);
}

} // namespace
} // namespace unhide
