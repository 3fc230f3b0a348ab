/*
 * Exercises the editing of distribution lists in two ways: whole, with DistCommand reading queued
 * keys, and in steps, with AddressText set and OpenDistList and SaveDistList called directly. A
 * successful open leaves LockHeld set and the list's lines in DistLines; saving writes or deletes
 * the file, empties the lines and releases the lock. The refusals check that the list stays as it
 * was and that a message appears, for which a key must be queued beforehand. Name building and the
 * editor's limits are tested on plain strings.
 */
#include "AddressingFixture.h"

#include <filesystem>

#include "console/TextEditor.h"
#include "platform/Faults.h"
#include "platform/Files.h"

namespace addressing::test {
namespace {

// The same code as the \x19 typed further down: at the name prompt it empties the field, in the
// editor it deletes a line.
constexpr char ClearField = 25;
constexpr char Escape = 27;
constexpr char Backspace = 8;

struct NameCase {
    const char* Typed;
    const char* Name;
};

// Dollars go wherever they stand and one is put in front, so $A$B gives $AB. When nothing is left,
// as with " $ ", the name is $Dist. Case is kept.
TEST(NormalListName, BlanksDollarsAndPathCharactersGo) {
    const std::vector<NameCase> cases = {
        {"STAFF", "$STAFF"}, {"$STAFF", "$STAFF"}, {"staff", "$staff"}, {"A B", "$AB"},
        {"", "$Dist"},       {"$", "$Dist"},       {" $ ", "$Dist"},    {"$A$B", "$AB"},
        {"../X", "$X"},      {"a\\b.c/d", "$abcd"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalListName(c.Typed), c.Name) << c.Typed;
}

class DistListTest : public AddressingTest {
protected:
    // Both helpers take the name of the file, not of the list, so callers write it in capitals.
    std::string Listed(const char* name) const { return testsupport::ReadFile(PathOf(name)); }
    bool Present(const char* name) const { return platform::Exists(PathOf(name)); }
};

TEST_F(DistListTest, FileNameIsTheUpperCasedNameCutTo8) {
    EXPECT_EQ(ListPath("$Dist"), PathOf("$DIST"));
    // The dollar counts among the 8 characters, which leaves room for seven letters.
    EXPECT_EQ(ListPath("$abcdefghij"), PathOf("$ABCDEFG"));
}

// STAFF, $STAFF and staff typed at the prompt all edit the file $STAFF.
TEST_F(DistListTest, TypedNamesEditTheSameList) {
    for (const std::string& typed : {std::string(1, Backspace) + "STAFF", std::string("STAFF"),
                                    std::string(1, Backspace) + "staff"}) {
        // From the second round on the editor opens with the line the round before saved, so it is
        // deleted before the same text is typed again.
        Keys.Type(typed + "\r" + std::string(1, ClearField) + "ANN BOB" + Escape);
        DistCommand();
        EXPECT_EQ(AddressText, "$STAFF") << typed;
        EXPECT_EQ(console::EditTitle, "Distribution list $STAFF") << typed;
        EXPECT_EQ(Listed("$STAFF"), "ANN BOB\r\n") << typed;
        // Neither the .LOK file nor a temporary file may remain.
        EXPECT_EQ(FilesWithExtension(), std::vector<std::string>{}) << typed;
        EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
    }
}

TEST_F(DistListTest, ClearedNameEditsTheDefaultList) {
    // The field is emptied before Enter, so the name falls back to $Dist; ANN is already text for
    // the editor.
    Keys.Type(std::string(1, ClearField) + "\rANN" + Escape);
    DistCommand();
    EXPECT_EQ(AddressText, "$Dist");
    EXPECT_EQ(Listed("$DIST"), "ANN\r\n");
}

TEST_F(DistListTest, ExistingListIsLoadedForEditing) {
    // The sample mixes line ends, has a blank line and a tab, and leaves its last line open. The
    // tab is dropped on loading, and saving ends all four lines with CR LF.
    ListFile("$STAFF", "ANN\r\n\r\n/ comment\tkept\nBOB");
    AddressText = "staff";
    OpenDistList();
    // Without the lock the list was not opened, and going on to save would test nothing.
    ASSERT_TRUE(netware::LockHeld);
    EXPECT_EQ(AddressText, "$staff");
    EXPECT_TRUE(netware::HoldsLock(PathOf("$STAFF")));
    std::vector<std::string> lines;
    for (const auto& line : DistLines) lines.push_back(line.Text);
    EXPECT_EQ(lines, (std::vector<std::string>{"ANN", "", "/ commentkept", "BOB"}));
    SaveDistList();
    EXPECT_EQ(Listed("$STAFF"), "ANN\r\n\r\n/ commentkept\r\nBOB\r\n");
    EXPECT_TRUE(DistLines.empty());
    EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
}

TEST_F(DistListTest, MissingListStartsEmptyAndEmptyListLeavesNoFile) {
    AddressText = "NEW";
    OpenDistList();
    ASSERT_TRUE(netware::LockHeld);
    EXPECT_TRUE(DistLines.empty());
    SaveDistList();
    EXPECT_FALSE(Present("$NEW"));
    EXPECT_EQ(FilesWithExtension(), std::vector<std::string>{});
}

TEST_F(DistListTest, SavingAnEmptyListDeletesTheFile) {
    ListFile("$STAFF", "ANN\r\n");
    AddressText = "$STAFF";
    OpenDistList();
    ASSERT_TRUE(netware::LockHeld);
    // The lines are removed behind the editor's back, so this covers the saving alone; the next
    // test gets there by keys.
    DistLines.clear();
    SaveDistList();
    EXPECT_FALSE(Present("$STAFF"));
    EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
}

TEST_F(DistListTest, EditorDeletingEveryLineDeletesTheFile) {
    ListFile("$STAFF", "ANN\r\nBOB\r\n");
    // Three deletions for two lines, so one more is typed than there are lines to delete.
    Keys.Type("STAFF\r\x19\x19\x19");
    Keys.Key(Escape);
    DistCommand();
    EXPECT_FALSE(Present("$STAFF"));
}

TEST_F(DistListTest, ListLockedBySomeoneElseIsNotTouched) {
    ListFile("$STAFF", "ANN\r\n");
    ForeignLock("$STAFF");
    // The k answers the message. No Escape follows: if the editor opened after all, the keys would
    // run out in it and DistCommand would throw Hangup.
    Keys.Type("STAFF\rk");
    DistCommand();
    EXPECT_EQ(Keys.Remaining(), 0u);   // the message waited for its key
    EXPECT_EQ(Listed("$STAFF"), "ANN\r\n");
    // ForeignLock ends its text with a NUL, which a comparison of the prefix leaves aside.
    EXPECT_TRUE(Listed("$STAFF.LOK").starts_with("10:29:00  Locked by BOB"));
}

TEST_F(DistListTest, LockedMessageText) {
    ForeignLock("$STAFF");
    AddressText = "$STAFF";
    Keys.Type("k");
    OpenDistList();
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_NE(testsupport::ScreenText().find("\n$STAFF is locked.  Please try again later."), std::string::npos);
}

// A list made with another editor that does not fit the editor is not
// edited: saving only the loaded part would lose the rest.
TEST_F(DistListTest, ListTooBigForTheEditorIsRefusedNotCut) {
    std::string thirty;
    // Thirty lines exceed the 23 the editor takes; the other sample is a single line of 84
    // characters where 79 are allowed. Each breaks just one limit.
    for (int i = 0; i < 30; ++i) thirty += "U" + std::to_string(i) + "\r\n";
    const std::string longLine = "ANN " + std::string(80, 'B') + "\r\n";
    for (const std::string& data : {thirty, longLine}) {
        ListFile("$BIG", data);
        AddressText = "$BIG";
        Keys.Type("k");
        OpenDistList();
        EXPECT_FALSE(netware::LockHeld);
        // The lock is taken by file, so a refusal must also leave none behind for the next user.
        EXPECT_FALSE(netware::HoldsLock(PathOf("$BIG")));
        EXPECT_TRUE(DistLines.empty());
        EXPECT_NE(testsupport::ScreenText().find("$BIG is too long to edit here"), std::string::npos);
        EXPECT_EQ(Listed("$BIG"), data);
        EXPECT_EQ(FilesWithExtension(), std::vector<std::string>{});
    }
}

// Editing an empty list in place of one that cannot be read would replace
// it on saving.
TEST_F(DistListTest, UnreadableListIsNotEdited) {
    // A directory under the list's name exists but cannot be read as a file, which must not be
    // taken for a missing list that starts empty.
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("$STAFF")));
    AddressText = "$STAFF";
    Keys.Type("k");
    OpenDistList();
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
    EXPECT_NE(testsupport::ScreenText().find("$STAFF cannot be read"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("$STAFF")));
}

// Anyone can put a symbolic link in the mail directory under a list's name:
// editing and saving it would copy the file it points to into the mail
// directory, where the whole group can read it.
TEST_F(DistListTest, ListThatIsASymbolicLinkIsNotEdited) {
    const std::string outside = PathOf("ELSEWHERE");
    // The target lies in the mail directory too and is an ordinary file, so the refusal rests on
    // the link itself.
    testsupport::WriteFile(outside, "salary ANN 100000\r\n");
    std::filesystem::create_symlink(outside, PathOf("$STAFF"));
    AddressText = "$STAFF";
    Keys.Type("k");
    OpenDistList();
    EXPECT_FALSE(netware::LockHeld);
    EXPECT_TRUE(DistLines.empty());
    EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
    EXPECT_NE(testsupport::ScreenText().find("$STAFF cannot be read (error 5: Is a symbolic link)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("$STAFF")));
}

TEST(ReadListForEditing, LimitsOfTheEditor) {
    std::string full;
    // Exactly at both limits: 23 lines of 79 characters.
    for (int i = 0; i < 23; ++i) full += std::string(79, 'A') + "\r\n";
    auto text = ReadListForEditing(full);
    EXPECT_TRUE(text.Complete);
    EXPECT_EQ(text.Lines.size(), 23u);

    // Control characters go before the length is judged; Ctrl-Z ends the data.
    text = ReadListForEditing(std::string(79, 'A') + "\t\x01\r\nB\x1a" "C\r\nD\r\n");
    // The first line has 81 characters as given and 79 once the tab and \x01 are gone. The literal
    // is split after \x1a because C is a hex digit and would become part of the escape.
    EXPECT_TRUE(text.Complete);
    ASSERT_EQ(text.Lines.size(), 2u);
    EXPECT_EQ(text.Lines.back().Text, "B");

    // One step past each limit: X starts a 24th line, and 80 characters are one too many.
    EXPECT_FALSE(ReadListForEditing(full + "X").Complete);
    EXPECT_FALSE(ReadListForEditing(std::string(80, 'A')).Complete);
    EXPECT_TRUE(ReadListForEditing("").Lines.empty());
}

TEST_F(DistListTest, ListThatCannotBeWrittenKeepsTheOldAndTellsTheUser) {
    ListFile("$STAFF", "ANN\r\n");
    AddressText = "$STAFF";
    OpenDistList();
    ASSERT_TRUE(netware::LockHeld);
    DistLines.push_back({"BOB"});
    {
        // The fault lasts only for this block, so the checks after it read the files undisturbed.
        platform::ScopedFault fault(platform::FaultPoint::Sync, ENOSPC);
        Keys.Type("k");
        SaveDistList();
    }
    EXPECT_EQ(Listed("$STAFF"), "ANN\r\n");
    EXPECT_NE(testsupport::ScreenText().find("$STAFF could not be saved (error 39: No space left on device)"),
              std::string::npos)
        << testsupport::ScreenText();
    // The message took the k, so the failure was shown and waited for.
    EXPECT_EQ(Keys.Remaining(), 0u);
    EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
    EXPECT_EQ(FilesWithExtension(), std::vector<std::string>{});
}

TEST_F(DistListTest, HangupInTheEditorSavesAsEscapeWould) {
    ListFile("$STAFF", "ANN\r\n");
    Keys.Type("STAFF\r");
    // Moves behind ANN, so that BOB is added to the same line.
    Keys.Extended(platform::Scan::End);
    // The two Enters leave blank lines at the end, which do not reach the file, while a blank line
    // between others is kept.
    Keys.Type(" BOB\r\r");   // no Escape: the keys run out in the editor
    // The hangup must still reach the caller once the list is saved and its lock released.
    EXPECT_THROW(DistCommand(), platform::Hangup);
    EXPECT_EQ(Listed("$STAFF"), "ANN BOB\r\n");
    EXPECT_FALSE(netware::HoldsLock(PathOf("$STAFF")));
}

TEST_F(DistListTest, NextPromptOffersTheListName) {
    Mailbox("ANN");
    Keys.Type("STAFF\rANN");
    Keys.Key(Escape);
    DistCommand();
    // Enter alone accepts the offered $STAFF; the prompt then replaces it in AddressText with the
    // list's one member.
    Keys.Type("\r");
    EXPECT_TRUE(PromptAddressees());
    EXPECT_EQ(testsupport::Row(1), "Enter the addressee : $STAFF");
    EXPECT_EQ(AddressText, "ANN");
}

} // namespace
} // namespace addressing::test
