// Which page the keys lead to, which labels the bar offers, and how the
// viewer is left.

#include "HelpFixture.h"

namespace helptest {
namespace {

using testsupport::Row;

constexpr std::string_view AllButMain = "Next Flags Transfer Dist Editing Syntax Quit help";

struct Route {
    char Start;
    std::string Typed;
    int Page;
    std::string_view Bar;
};

void PrintTo(const Route& route, std::ostream* os) {
    *os << "start " << route.Start << " keys \"" << route.Typed << "\"";
}

class Navigation : public HelpTest, public ::testing::WithParamInterface<Route> {};

TEST_P(Navigation, ReachesPageWithItsBar) {
    const Route& route = GetParam();
    ViewAfter(route.Start, route.Typed);
    EXPECT_EQ(PageOnView(), route.Page);
    EXPECT_EQ(Row(1), route.Bar);
}

INSTANTIATE_TEST_SUITE_P(Keys, Navigation, ::testing::Values(
    Route{'M', "", 1, AllButMain},
    Route{'M', "N", 2, AllButMain},                 // page 2 is reached only through Next
    Route{'M', "NM", 1, AllButMain},                // M always means page 1
    Route{'M', "NN", 3, "Next Main Transfer Dist Editing Syntax Quit help"},
    Route{'M', "F", 3, "Next Main Transfer Dist Editing Syntax Quit help"},
    Route{'M', "T", 4, "Next Main Flags Dist Editing Syntax Quit help"},
    Route{'M', "D", 5, "Next Main Flags Transfer Editing Syntax Quit help"},
    Route{'M', "E", 6, "Next Main Flags Transfer Dist Syntax Quit help"},
    Route{'M', "S", 7, "Next Main Flags Transfer Dist Editing Quit help"},
    Route{'S', "", 7, "Next Main Flags Transfer Dist Editing Quit help"},
    Route{'S', "N", 1, AllButMain},                 // Next wraps from the last page
    Route{'S', "NN", 2, AllButMain},
    Route{'E', "NN", 1, AllButMain},
    Route{'M', "NNNNNNN", 1, AllButMain},           // seven Nexts go all the way round
    Route{'D', "NM", 1, AllButMain},
    Route{'N', "", 1, AllButMain},
    Route{'M', "fts", 7, "Next Main Flags Transfer Dist Editing Quit help"},  // either case
    Route{'m', "", 1, AllButMain},
    Route{'F', "F", 3, "Next Main Transfer Dist Editing Syntax Quit help"},   // own letter redraws
    Route{'M', "xZ9?!\r\t ", 1, AllButMain},        // keys outside the set are ignored
    Route{'T', "n", 5, "Next Main Flags Transfer Editing Syntax Quit help"}),
    [](const auto& info) { return testsupport::ReadableName(info.index, std::string("From") + info.param.Start + " " + info.param.Typed); });

// Hands out one key, but first writes over row 10 of the page on view, so
// that a later look at the screen tells whether the page was drawn again.
class ScribbleThenKey : public platform::Keyboard {
public:
    explicit ScribbleThenKey(int key) : key_(key) {}
    std::optional<int> NextKey() override {
        if (given_) return std::nullopt;
        given_ = true;
        term::GotoXY(1, 10);
        term::Write("scribble");
        return key_;
    }
    bool KeyWaiting() override { return false; }

private:
    int key_;
    bool given_ = false;
};

struct Redraw {
    int Key;
    bool DrawnAgain;
};

class PageRedraw : public HelpTest, public ::testing::WithParamInterface<Redraw> {};

TEST_P(PageRedraw, OnlyAnAcceptedKeyDrawsThePageAgain) {
    ScribbleThenKey keys(GetParam().Key);
    platform::SetKeyboard(&keys);
    EXPECT_THROW(help::ShowHelp('F'), platform::Hangup);
    EXPECT_EQ(PageOnView(), 3);
    EXPECT_EQ(Row(10).starts_with("scribble"), !GetParam().DrawnAgain) << Row(10);
}

INSTANTIATE_TEST_SUITE_P(Keys, PageRedraw, ::testing::Values(
    Redraw{'F', true}, Redraw{'f', true}, Redraw{'X', false}, Redraw{'\r', false}),
    [](const auto& info) { return testsupport::ReadableName(info.index, std::string(1, static_cast<char>(info.param.Key))); });

TEST_F(HelpTest, ExtendedKeysAreIgnoredWhole) {
    // The scan codes of RIGHT (77) and PAGE DOWN (81) are the letters M and Q;
    // as keys of their own they must neither change the page nor leave.
    Keys.Type("F");
    Keys.Extended(platform::Scan::Right);
    Keys.Extended(platform::Scan::PgDn);
    Keys.Extended(platform::Scan::F1);
    Keys.Extended(platform::Scan::Left);
    EXPECT_THROW(help::ShowHelp('M'), platform::Hangup);
    EXPECT_EQ(PageOnView(), 3);
}

TEST_F(HelpTest, KeysAfterAnExtendedKeyStillCount) {
    Keys.Extended(platform::Scan::PgDn);
    Keys.Type("T");
    EXPECT_THROW(help::ShowHelp('M'), platform::Hangup);
    EXPECT_EQ(PageOnView(), 4);
}

class Leaving : public HelpTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(Leaving, ClearsTheScreenAndLeavesTheLowIntensityAttribute) {
    term::SetTextAttr(0x1F);
    Keys.Type(GetParam());
    help::ShowHelp('M');
    EXPECT_EQ(testsupport::ScreenText(), "");
    EXPECT_EQ(term::TextAttr(), 0x17);
    EXPECT_EQ(Keys.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, Leaving, ::testing::Values("Q", "q", "\x1B", "NFTDESNQ", "zq"),
    [](const auto& info) { return testsupport::ReadableName(info.index, info.param); });

TEST_F(HelpTest, LeavesFromTheSyntaxPageInTheCallersLowIntensity) {
    term::SetTextAttr(0x0F);
    Keys.Type("Q");
    help::ShowHelp('S');
    EXPECT_EQ(term::TextAttr(), 0x07);
    EXPECT_EQ(testsupport::ScreenText(), "");
}

TEST_F(HelpTest, KeysAfterQuitAreLeftForTheCaller) {
    Keys.Type("QF");
    help::ShowHelp('M');
    EXPECT_EQ(Keys.Remaining(), 1u);
}

TEST_F(HelpTest, HangupWhileWaitingPassesThrough) {
    Keys.Type("N");
    EXPECT_THROW(help::ShowHelp('M'), platform::Hangup);
    EXPECT_EQ(PageOnView(), 2);
}

TEST_F(HelpTest, LabelBarHighlightsEachFirstLetter) {
    term::SetTextAttr(0x17);
    ViewAfter('M');
    const std::string bar = Row(1);
    for (size_t col = 0; col < bar.size(); ++col) {
        const bool labelStart = bar[col] != ' ' && (col == 0 || bar[col - 1] == ' ');
        // "Quit help" is one label: its "h" follows a blank but is not a start.
        const bool inQuitHelp = col == bar.find("help");
        const uint8_t expected = labelStart && !inQuitHelp ? 0x1F : 0x17;
        EXPECT_EQ(platform::TheScreen().AttrAt(static_cast<int>(col) + 1, 1), expected)
            << "column " << col + 1;
    }
}

} // namespace
} // namespace helptest
