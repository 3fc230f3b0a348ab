#pragma once
// A real terminal, drawn with ncursesw: the virtual screen appears in the top
// left 80 x 25 of the alternate screen; keys come raw, Ctrl-C included.

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/Keyboard.h"
#include "platform/Screen.h"

struct screen;   // curses' SCREEN

namespace platform {

class Terminal : public Display, public Keyboard {
public:
    // Takes over the terminal. When it is smaller than 80 x 25 the screen is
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
    void push(int key);

    Screen& screen_;
    ::screen* curses_ = nullptr;
    std::optional<std::string> unknownType_;   // TERM names no terminal curses can drive
    bool active_ = false;
    bool colour_ = false;
    bool utf8_ = true;
    int cols_ = 0, rows_ = 0;
    std::deque<int> keys_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace platform
