#include "platform/Pause.h"

#include <thread>

#include "platform/TermIo.h"

namespace platform {
namespace {
PauseHook& Hook() {
    static PauseHook hook;
    return hook;
}
} // namespace

void Pause(std::chrono::microseconds length) {
    if (Hook()) {
        Hook()(length);
        return;
    }
    // Whatever the program said before it waits (a lock being retried, say)
    // must be on the terminal while it waits.
    TheScreen().Refresh();
    std::this_thread::sleep_for(length);
}

void SetPauseHook(PauseHook hook) { Hook() = std::move(hook); }

} // namespace platform
