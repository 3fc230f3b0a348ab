#pragma once
// Headless console: no terminal control at all. What the program writes
// goes to standard output as plain text, a line end wherever the cursor
// moves to another row (a text that goes on past its row is no line end):
// UTF-8 in a UTF-8 locale, otherwise the ASCII stand-ins the terminal shows
// there. A line that reports an error goes to standard error instead, so
// that a script can tell the two apart. Keys are the bytes of standard input.

#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/Keyboard.h"
#include "platform/terminal/Screen.h"

namespace platform {

class HeadlessDisplay : public Display {
public:
    // In the character set of the user's locale, asked for when the first
    // glyph that is not ASCII is written.
    explicit HeadlessDisplay(int fd) : fd_(fd), errorFd_(fd) {}
    HeadlessDisplay(int fd, bool utf8) : fd_(fd), errorFd_(fd), utf8_(utf8) {}
    // Error lines go to Fd (until then, with the rest).
    void ErrorsTo(int fd) { errorFd_ = fd; }
    // Only error lines are written at all.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    ~HeadlessDisplay() override;
    void Glyph(int col, int row, uint8_t ch, uint8_t attr) override;
    void RowChanged(int row) override;
    void ErrorLine() override { lineIsError_ = true; }
    void Refresh(const Screen&) override { Flush(); }
    // Writes out everything so far, the line begun too.
    void Flush();
    // Ends the last line when something stands on it.
    void Finish();
private:
    // Hands the line so far to its stream's buffer.
    void Emit();
    void WritePending();
    bool Utf8();
    int fd_, errorFd_;
    std::optional<bool> utf8_;   // unset until the locale was asked
    bool quiet_ = false;
    std::string line_;      // the current line, not yet handed on
    std::string pending_;   // for pendingFd_, not yet written
    int pendingFd_ = -1;
    bool lineOpen_ = false;
    bool lineIsError_ = false;
};

// Turns a byte stream into PC key codes (escape sequences into extended keys,
// UTF-8 into CP437). Also used for tests of the decoding.
class ByteKeyDecoder {
public:
    virtual ~ByteKeyDecoder() = default;
    // The next key code, nullopt at the end of the bytes.
    std::optional<int> Next();
protected:
    // The next raw byte, or -1 at the end.
    virtual int ReadByte() = 0;
private:
    int peek();
    int take();
    void sequence(int introducer);
    void utf8(int lead);
    std::deque<int> keys_;
    int peeked_ = -2;   // -2: nothing peeked
};

class HeadlessKeyboard : public Keyboard, private ByteKeyDecoder {
public:
    // Terminal: whether fd is one (the session has asked already).
    HeadlessKeyboard(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}
    std::optional<int> NextKey() override;
    bool KeyWaiting() override { return secondPending_; }
    bool InputEnded() override;
private:
    int ReadByte() override;
    int fd_;
    std::optional<int> ahead_;
    bool ended_ = false;
    bool secondPending_ = false;
    // Standard input is a terminal: whether it has ended cannot be known
    // without waiting for the user.
    bool terminal_ = false;
};

} // namespace platform
