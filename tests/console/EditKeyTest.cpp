/*
 * Tests how ReadEditKey turns scripted keystrokes into edit codes. Keys go into the fixture's Keys
 * script first, then ReadEditKey takes them from the front. Cursor and function keys are
 * translated, a set of plain codes comes back as is, and the rest are skipped within the same call
 * until a usable key or the end of the script.
 */
#include "console/FieldEditor.h"

#include <vector>

#include "tests/support/TestSupport.h"

namespace console {
namespace {

using platform::Scan::F1;
using platform::Scan::F10;

class EditKeyTest : public testsupport::ProgramTest {};

struct ExtendedCase {
    int Scan;
    int Code;
};

TEST_F(EditKeyTest, ExtendedKeysBecomeEditCodes) {
    namespace S = platform::Scan;
    const std::vector<ExtendedCase> cases = {
        {S::Home, EditKey::Home}, {S::Up, EditKey::Up},       {S::Left, EditKey::Left},
        {S::Right, EditKey::Right}, {S::End, EditKey::End},   {S::Down, EditKey::Down},
        {S::Delete, EditKey::Del},  {F1, EditKey::Enter},     {F1 + 4, EditKey::Enter},
        {F10, EditKey::Enter},
    };
    for (const auto& c : cases) {
        Keys.Extended(c.Scan);
        EXPECT_EQ(ReadEditKey(), c.Code) << "scan " << c.Scan;
    }
}

TEST_F(EditKeyTest, CommandCodesAndCharactersPassUnchanged) {
    // 128, 205 and 255 must come back as positive values, so a character may not be sign-extended
    // on its way out. 127 is absent because it is turned into Backspace.
    for (int code : {1, 4, 5, 6, 7, 8, 13, 19, 21, 24, 25, 27, 32, int{'a'}, int{'~'}, 128, 205, 255}) {
        Keys.Key(code);
        EXPECT_EQ(ReadEditKey(), code);
    }
}

TEST_F(EditKeyTest, DeleteCharacterArrivesAsBackspace) {
    Keys.Key(127);
    EXPECT_EQ(ReadEditKey(), EditKey::Backspace);
}

TEST_F(EditKeyTest, UnusedCodesAreSwallowed) {
    // Ctrl-C and Ctrl-R among them, so a reflexive Ctrl-C never lands in a text.
    for (int code : {2, 3, 9, 10, 11, 12, 14, 15, 16, 17, 18, 20, 22, 23, 26, 28, 29, 30, 31}) Keys.Key(code);
    for (int scan : {platform::Scan::PgUp, platform::Scan::PgDn, platform::Scan::Insert, 32, 1, F10 + 1})
        Keys.Extended(scan);
    // One call has to read past the 19 codes and 6 extended keys queued above before it can return
    // this x.
    Keys.Type("x");
    EXPECT_EQ(ReadEditKey(), 'x');
    EXPECT_EQ(Keys.Remaining(), 0u);
}

TEST_F(EditKeyTest, NoKeyLeftRaisesHangup) {
    // Tab is swallowed, so the same call goes on to read from an empty script and raises Hangup
    // there.
    Keys.Key(9);
    EXPECT_THROW(ReadEditKey(), platform::Hangup);
}

TEST_F(EditKeyTest, KeysTypedAheadAreEachDelivered) {
    Keys.SetTypeAhead(true);
    Keys.Type("ab");
    Keys.Extended(platform::Scan::Left);
    EXPECT_EQ(ReadEditKey(), 'a');
    EXPECT_EQ(ReadEditKey(), 'b');
    EXPECT_EQ(ReadEditKey(), EditKey::Left);
}

} // namespace
} // namespace console
