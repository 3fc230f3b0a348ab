#pragma once
// The help viewer on the in-memory screen, with NetWare absent or present.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "help/Help.h"
#include "netware/NetWare.h"
#include "platform/host/Shell.h"
#include "platform/terminal/TermIo.h"
#include "tests/support/TestSupport.h"

namespace helptest {

// A workstation with the shell loaded: Get Lock Mode reports extended mode.
class NetWareShell : public platform::Shell {
public:
    uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t>, std::span<uint8_t>,
                 uint16_t) override {
        return function == 0xC6 && sub == 2 ? 1 : 0;
    }
};

class HelpTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        netware::ResetNetWare();
        netware::InitNetWare();
    }
    void TearDown() override {
        platform::SetShell(nullptr);
        netware::ResetNetWare();
        ProgramTest::TearDown();
    }
    void WithNetWare() {
        platform::SetShell(&shell_);
        netware::ResetNetWare();
        netware::InitNetWare();
    }
    // Opens the help at Start and presses Typed; the viewer then waits for a
    // key that never comes, so the screen keeps the page it reached.
    void ViewAfter(char start, std::string_view typed = {}) {
        Keys.Type(typed);
        EXPECT_THROW(help::ShowHelp(start), platform::Hangup);
    }

private:
    NetWareShell shell_;
};

// The page on view, told by its title box (0 when no page is recognised).
inline int PageOnView() {
    std::string title = testsupport::Row(3);
    if (title.find("INSTRUCTIONS") != std::string::npos) {
        std::string top = testsupport::Row(2);
        if (top.ends_with("Page 1")) return 1;
        if (top.ends_with("Page 2")) return 2;
        return 0;
    }
    const std::pair<std::string_view, int> titles[] = {
        {"  FLAGS  ", 3}, {"  TRANSFER  ", 4}, {"  DISTRIBUTION  LISTS  ", 5},
        {"  EDITING  ", 6}, {"  NETWORK  MAIL  SYSTEM  ", 7}};
    for (auto [text, page] : titles)
        if (title.find(text) != std::string::npos) return page;
    return 0;
}

// One row of the screen from Col to its last non-blank character.
inline std::string RowFrom(int row, int col) {
    std::string text = testsupport::Row(row);
    return text.size() < static_cast<size_t>(col) ? std::string() : text.substr(col - 1);
}

} // namespace helptest
