#include "platform/Pause.h"

#include <thread>

namespace platform {
namespace {
PauseHook& Hook() {
    static PauseHook hook;
    return hook;
}
} // namespace

void Pause(std::chrono::milliseconds length) {
    if (Hook()) {
        Hook()(length);
        return;
    }
    std::this_thread::sleep_for(length);
}

void SetPauseHook(PauseHook hook) { Hook() = std::move(hook); }

} // namespace platform
