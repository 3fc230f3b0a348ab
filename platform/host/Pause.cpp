#include "platform/host/Pause.h"

#include <thread>

namespace platform {
namespace {
PauseHook& Hook() {
    static PauseHook hook;
    return hook;
}
// Constant-initialised, so it is set before any static constructor runs.
BeforePause beforePause = nullptr;
} // namespace

void Pause(std::chrono::microseconds length) {
    if (Hook()) {
        Hook()(length);
        return;
    }
    // Whatever the program said before it waits (a lock being retried, say)
    // must be on the terminal while it waits.
    if (beforePause) beforePause();
    std::this_thread::sleep_for(length);
}

void SetPauseHook(PauseHook hook) { Hook() = std::move(hook); }
void SetBeforePause(BeforePause before) { beforePause = before; }

} // namespace platform
