// The menu line and the keys that choose a command.

#include "ScreenFixture.h"
#include "console/FieldEditor.h"
#include "platform/terminal/Keyboard.h"
#include "platform/terminal/TermIo.h"
#include "screen/MailboxScreen.h"

namespace screen::test {
namespace {

using testsupport::Row;
namespace Scan = platform::Scan;

uint8_t AttrAt(int col, int row) { return platform::TheScreen().AttrAt(col, row); }

class MenuTest : public ScreenTest {};

TEST_F(MenuTest, UnreadCountLeadsInReverseThenEveryOfferedLabel) {
    store::UnreadCount = 3;
    OfferedCommands = BuildOfferedCommands();   // empty mailbox: $ H L Q S
    // A is set by hand on top of the empty mailbox's commands, and Answer must then appear between
    // $Dist and Help, so the row follows character order and not the order of setting.
    OfferedCommands.set('A');
    ShowMenu();
    EXPECT_EQ(Row(1), " 3 more $Dist Answer Help List Quit Send");
    // The text " 3 more " is 8 characters long, so reverse video covers columns 1 to 8 and the $
    // of $Dist lands in column 9.
    for (int col = 1; col <= 8; ++col) EXPECT_EQ(AttrAt(col, 1), 0x70) << col;
    EXPECT_EQ(AttrAt(9, 1), 0x1F) << "a label's first character is bright";
    EXPECT_EQ(AttrAt(10, 1), 0x17);
    EXPECT_EQ(AttrAt(80, 1), 0x17);
}

TEST_F(MenuTest, WithNothingUnreadTheLabelsBeginTheRow) {
    console::SetNormalAttr();   // as the message view leaves it
    OfferedCommands.set('K');
    OfferedCommands.set('N');
    ShowMenu();
    EXPECT_EQ(Row(1), "Kill Next");
    EXPECT_EQ(AttrAt(1, 1), 0x1F);
}

TEST_F(MenuTest, EveryLabelInCharacterOrder) {
    // The space is in the set but has no label: 15 commands are offered and the row shows 14
    // labels.
    for (char key : std::string(" $ABCDEFHKLNPQS")) OfferedCommands.set(static_cast<unsigned char>(key));
    ShowMenu();
    EXPECT_EQ(Row(1), "$Dist Answer Back Copy Delete Edit File Help Kill List Next Print Quit Send");
}

TEST_F(MenuTest, MonochromeLabelsUseTheMonochromeNormalAttribute) {
    platform::TheScreen().SetVideoMode(7);
    OfferedCommands.set('Q');
    ShowMenu();
    EXPECT_EQ(AttrAt(1, 1), 0x0F);
    EXPECT_EQ(AttrAt(2, 1), 0x07);
}

struct KeyCase {
    const char* Name;
    std::vector<int> Keys;   // a 0 is followed by its scan code
    char Expected;
};

class KeyTest : public ScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, KeyBecomesCommand) {
    for (char key : std::string(" $ABCDEFHKLNPQS")) OfferedCommands.set(static_cast<unsigned char>(key));
    // K is withdrawn so that the table can hold a real command letter that is not offered;
    // NotOfferedIgnored starts with it and must still end at L.
    OfferedCommands.reset('K');
    for (int key : GetParam().Keys) Keys.Key(key);
    EXPECT_EQ(ReadCommandKey(), GetParam().Expected);
    // An empty queue shows that the skipped keys were consumed and that an extended key took both
    // its 0 and its scan code.
    EXPECT_EQ(Keys.Remaining(), 0u);
}

// The two high bytes would read as H and a without their top bit (0xC8 - 0x80 = 0x48, 0xE1 - 0x80
// = 0x61). Both are offered commands, so a reader that dropped the bit would answer H and not E.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"LowerCase", {'a'}, 'A'}, KeyCase{"UpperCase", {'S'}, 'S'},
                      KeyCase{"Dollar", {'$'}, '$'}, KeyCase{"Space", {' '}, ' '},
                      KeyCase{"Escape", {27}, 'Q'}, KeyCase{"F1", {0, Scan::F1}, 'H'},
                      KeyCase{"Up", {0, Scan::Up}, 'B'}, KeyCase{"Left", {0, Scan::Left}, 'B'},
                      KeyCase{"Down", {0, Scan::Down}, 'N'}, KeyCase{"Right", {0, Scan::Right}, 'N'},
                      KeyCase{"Insert", {0, Scan::Insert}, 'S'}, KeyCase{"Delete", {0, Scan::Delete}, 'D'},
                      KeyCase{"OtherExtendedIgnored", {0, Scan::Home, 'q'}, 'Q'},
                      KeyCase{"F2Ignored", {0, 60, 'n'}, 'N'},
                      KeyCase{"NotOfferedIgnored", {'k', 'z', 'x', '\r', 'l'}, 'L'},
                      KeyCase{"HighByteIgnored", {0xC8, 0xE1, 'e'}, 'E'}),
    [](const auto& info) { return std::string(info.param.Name); });

// Offering is checked after translation: Delete, F1 and Up become D, H and B, none of which is set
// here, so Down, as N, is the first key accepted.
TEST_F(MenuTest, TranslatedKeyNotOfferedIsIgnoredToo) {
    OfferedCommands.set('Q');
    OfferedCommands.set('N');
    Keys.Extended(Scan::Delete);
    Keys.Extended(Scan::F1);
    Keys.Extended(Scan::Up);
    Keys.Extended(Scan::Down);
    EXPECT_EQ(ReadCommandKey(), 'N');
}

TEST_F(MenuTest, KeysRunningOutWhileWaitingAreAHangup) {
    OfferedCommands.set('Q');
    Keys.Type("x");
    EXPECT_THROW(ReadCommandKey(), platform::Hangup);
}

// While the command key is awaited, and only then, the terminal may take
// PAGE UP and PAGE DOWN for itself (to show a row it has no room for).
class PageKeysWatcher : public platform::Keyboard {
public:
    explicit PageKeysWatcher(platform::Keyboard& keys) : keys_(keys) {}
    std::optional<int> NextKey() override {
        // The state is sampled before the key is fetched, at the moment the reader is about to
        // wait.
        Seen.push_back(platform::TheScreen().PageKeysFree());
        return keys_.NextKey();
    }
    bool KeyWaiting() override { return keys_.KeyWaiting(); }
    std::vector<bool> Seen;
private:
    platform::Keyboard& keys_;
};

TEST_F(MenuTest, PageKeysAreFreeOnlyWhileTheCommandKeyIsAwaited) {
    OfferedCommands.set('Q');
    // z is refused and q accepted, so the reader asks twice and the watcher notes two samples.
    Keys.Type("zq");
    PageKeysWatcher watcher(Keys);
    platform::SetKeyboard(&watcher);
    EXPECT_EQ(ReadCommandKey(), 'Q');
    // The watcher is a local object, so the fixture's keys must be installed again before the test
    // returns and the watcher is destroyed.
    platform::SetKeyboard(&Keys);
    EXPECT_EQ(watcher.Seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(platform::TheScreen().PageKeysFree()) << "given back afterwards";
}

} // namespace
} // namespace screen::test
