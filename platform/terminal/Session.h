#pragma once
// Takes the console for the run: a real terminal when standard input and
// output both are terminals, plain standard output otherwise; and installs
// the hangup handlers. Gives everything back when it goes.

#include <memory>

namespace platform {

class Terminal;
class HeadlessDisplay;
class HeadlessKeyboard;

// How a run may use the console.
struct ConsoleOptions {
    bool Terminal = true;   // take the terminal when both ends are one
    bool Keys = true;       // standard input gives keys (not when it is the message)
    bool Quiet = false;     // headless: only the lines that report errors are written
};

// Whether the session in force writes plain text rather than drawing on a
// terminal (false while there is none, as in tests).
bool RunningHeadless();

class ConsoleSession {
public:
    explicit ConsoleSession(ConsoleOptions options = {});
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    bool Headless() const { return terminal_ == nullptr; }
    // Ends the session. With keepScreen (a non-zero exit) the terminal's
    // normal screen keeps the rows that explain the error.
    void End(bool keepScreen);

private:
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<HeadlessDisplay> display_;
    std::unique_ptr<HeadlessKeyboard> keyboard_;
    bool ended_ = false;
};

} // namespace platform
