#include "platform/terminal/Session.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/terminal/Headless.h"
#include "platform/terminal/TermIo.h"
#include "platform/terminal/Terminal.h"

namespace platform {
namespace {

bool headless = false;

extern "C" void OnHangupSignal(int) { SetHangupPending(true); }

void InstallHandlers(bool headless) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnHangupSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no restart: a blocked key read must wake up
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // On a terminal Ctrl-C is a key; a break from a script's shell is a
    // request to stop, handled as safely as a hangup.
    if (headless) sigaction(SIGINT, &sa, nullptr);
    else std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
}

} // namespace

bool RunningHeadless() { return headless; }

ConsoleSession::ConsoleSession(ConsoleOptions options) {
    // Asked once: a headless keyboard needs the answer too.
    const bool keysFromTerminal = options.Keys && ::isatty(STDIN_FILENO);
    const bool terminal = options.Terminal && keysFromTerminal && !options.Quiet && ::isatty(STDOUT_FILENO);
    InstallHandlers(!terminal);
    if (terminal) {
        terminal_ = std::make_unique<Terminal>(TheScreen());
        SetKeyboard(terminal_.get());
    } else {
        headless = true;
        display_ = std::make_unique<HeadlessDisplay>(STDOUT_FILENO);
        display_->ErrorsTo(STDERR_FILENO);
        display_->SetQuiet(options.Quiet);
        TheScreen().SetDisplay(display_.get());
        TheScreen().SetVideoMode(7);
        if (options.Keys) keyboard_ = std::make_unique<HeadlessKeyboard>(STDIN_FILENO, keysFromTerminal);
        SetKeyboard(keyboard_.get());
    }
}

ConsoleSession::~ConsoleSession() { End(false); }

void ConsoleSession::End(bool keepScreen) {
    if (ended_) return;
    ended_ = true;
    if (terminal_) terminal_->End(keepScreen);
    if (display_) {
        display_->Finish();
        TheScreen().SetDisplay(nullptr);
    }
    SetKeyboard(nullptr);
    headless = false;
}


} // namespace platform
