/*
 * Checks the helpers around the field editor: building a repeated pattern, building a set of
 * allowed characters, and choosing text attributes. The attribute functions depend on the video
 * mode held by the shared screen, so the mode is set before they are called.
 */
#include "console/FieldEditor.h"

#include "tests/support/TestSupport.h"

namespace console {
namespace {

class RuleAndAttrTest : public testsupport::ProgramTest {};

TEST_F(RuleAndAttrTest, ReplicateRepeatsThePattern) {
    EXPECT_EQ(Replicate(0, "\xCD"), "");
    EXPECT_EQ(Replicate(80, "\xCD"), std::string(80, '\xCD'));
    EXPECT_EQ(Replicate(-3, "-"), "");
    // A longer pattern is cut so the result still has Count characters.
    EXPECT_EQ(Replicate(5, "ab"), "ababa");
    EXPECT_EQ(Replicate(4, ""), "");
}

TEST_F(RuleAndAttrTest, CharRangeLeavesOutTheExceptions) {
    CharSet set = CharRange('!', '~', "*?");
    // The range runs from code 33 to 126, which is 94 characters, less the two exceptions.
    EXPECT_EQ(set.count(), 94u - 2u);
    EXPECT_TRUE(set.test('!'));
    EXPECT_TRUE(set.test('~'));
    EXPECT_FALSE(set.test('*'));
    EXPECT_FALSE(set.test('?'));
    EXPECT_FALSE(set.test(' '));
    EXPECT_FALSE(set.test(127));
}

TEST_F(RuleAndAttrTest, NormalAttrFollowsTheStartUpVideoMode) {
    struct Case {
        int Mode;
        bool Colour;
    };
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, true}, Case{7, false}, Case{4, false}}) {
        platform::TheScreen().SetVideoMode(c.Mode);
        EXPECT_EQ(ColourMode(), c.Colour) << "mode " << c.Mode;
        SetNormalAttr();
        EXPECT_EQ(term::TextAttr(), c.Colour ? 0x17 : 0x07) << "mode " << c.Mode;
        EXPECT_EQ(NormalAttr(), term::TextAttr());
        // Reverse is the same in both kinds of mode. Leaving it set also means the next turn's
        // SetNormalAttr must really change the attribute.
        SetReverseAttr();
        EXPECT_EQ(term::TextAttr(), 0x70);
    }
}

} // namespace
} // namespace console
