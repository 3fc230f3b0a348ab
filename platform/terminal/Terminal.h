#pragma once
// A real terminal, drawn with ncursesw (loaded when a terminal is first
// taken): the virtual screen appears in the top left 80 x 25 of the
// alternate screen, or with one row left out on a terminal of 24 rows; keys come raw, Ctrl-C included. CTRL-L redraws the
// screen and CTRL-Z suspends the program, as on every terminal program.

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/Keyboard.h"
#include "platform/terminal/Screen.h"

struct screen;   // curses' SCREEN

namespace platform {

struct CursesCalls;

class Terminal : public Display, public Keyboard {
public:
    // Takes over the terminal. When it is smaller than 80 x 24 the screen is
    // marked unusable and the terminal is left alone.
    explicit Terminal(Screen& screen);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Colour() const { return colour_; }
    // Gives the terminal back. With keepScreen, the rows up to the cursor are
    // written to the normal screen, so an error stays beside what explains it.
    void End(bool keepScreen);

    void Glyph(int col, int row, uint8_t ch, uint8_t attr) override;
    void Bell() override;
    void Refresh(const Screen& screen) override;
    std::optional<int> NextKey() override;
    bool KeyWaiting() override;

private:
    bool poll(int timeoutMs);
    // After ESCAPE: reads and drops an escape sequence that curses did not
    // know; false (nothing read) when ESCAPE was a key of its own.
    bool skipUnknownSequence();
    void draw(const Screen& screen);
    void drawCell(int termRow, int col, uint8_t ch, uint8_t attr, bool mono);
    void push(int key);
    // PAGE UP or PAGE DOWN: true when taken to show the other end of a
    // screen too tall for the terminal.
    bool showOtherEnd();
    void suspend();
    void redrawAll();

    Screen& screen_;
    const CursesCalls* c_ = nullptr;
    ::screen* curses_ = nullptr;
    std::string loadFailure_;   // the loader's words: the library could not be loaded
    std::optional<std::string> unknownType_;   // TERM names no terminal curses can drive
    bool active_ = false;
    bool colour_ = false;
    bool utf8_ = true;
    int cols_ = 0, rows_ = 0;
    bool otherEnd_ = false;    // PAGE UP or PAGE DOWN showed the other end
    bool marked_ = false;      // the last drawing left out a row with text
    bool cursorShown_ = true;
    std::deque<int> keys_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace platform
