#pragma once
// Takes the console for the run: a real terminal when standard input and
// output both are terminals, plain standard output otherwise; and installs
// the hangup handlers. Gives everything back when it goes.

#include <memory>

namespace platform {

class Terminal;
class HeadlessDisplay;
class HeadlessKeyboard;

class ConsoleSession {
public:
    ConsoleSession();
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
