#include "platform/terminal/TermIo.h"

#include <memory>
#include <string>

#include "platform/host/Pause.h"

namespace platform {
namespace {

std::unique_ptr<Screen> screen = std::make_unique<Screen>();
// Until a keyboard is installed there is none: no key will ever come.
class NoKeys : public Keyboard {
public:
    std::optional<int> NextKey() override { return std::nullopt; }
    bool KeyWaiting() override { return false; }
    bool InputEnded() override { return true; }
} noKeys;
Keyboard* keyboard = &noKeys;
// A wait shows first what the program has said (a lock being retried, say).
// Whatever writes to the screen links this file, so the refresh is in place
// in every program that could have anything to show.
[[maybe_unused]] const bool refreshBeforePause = (SetBeforePause([] { TheScreen().Refresh(); }), true);

} // namespace

Screen& TheScreen() { return *screen; }
Keyboard& TheKeyboard() { return *keyboard; }
void SetKeyboard(Keyboard* k) { keyboard = k ? k : &noKeys; }
void ResetScreen() { screen = std::make_unique<Screen>(); }

} // namespace platform

namespace term {
using platform::TheScreen;

void Write(std::string_view glyphs) { TheScreen().Write(glyphs); }
void WriteLn(std::string_view glyphs) {
    TheScreen().Write(glyphs);
    TheScreen().NewLine();
}
void Cr() { TheScreen().CarriageReturn(); }
void Lf() { TheScreen().LineFeed(); }
void Bs() { TheScreen().Backspace(); }
void Bell() { TheScreen().Bell(); }
void GotoXY(int col, int row) { TheScreen().GotoXY(col, row); }
int WhereX() { return TheScreen().WhereX(); }
int WhereY() { return TheScreen().WhereY(); }
void ClrScr() { TheScreen().ClrScr(); }
void ClrEol() { TheScreen().ClrEol(); }
void InsLine() { TheScreen().InsLine(); }
void DelLine() { TheScreen().DelLine(); }
uint8_t TextAttr() { return TheScreen().TextAttr(); }
void SetTextAttr(uint8_t attr) { TheScreen().SetTextAttr(attr); }
void WriteNum(long value) { Write(std::to_string(value)); }

PageKeysFree::PageKeysFree() : saved_(TheScreen().PageKeysFree()) { TheScreen().SetPageKeysFree(true); }
PageKeysFree::~PageKeysFree() { TheScreen().SetPageKeysFree(saved_); }

std::optional<int> ReadKeyOrEnd() {
    if (platform::HangupPending()) return std::nullopt;
    TheScreen().Refresh();
    auto key = platform::TheKeyboard().NextKey();
    if (platform::HangupPending()) return std::nullopt;
    return key;
}

int ReadKey() {
    auto key = ReadKeyOrEnd();
    if (!key) throw platform::Hangup{};
    return *key;
}

bool KeyPressed() {
    if (platform::HangupPending()) return false;
    return platform::TheKeyboard().KeyWaiting();
}

bool InputEnded() {
    return platform::HangupPending() || platform::TheKeyboard().InputEnded();
}

} // namespace term
