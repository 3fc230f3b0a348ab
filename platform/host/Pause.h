#pragma once
// A short wait between retries, replaceable so that tests need not wait.

#include <chrono>
#include <functional>

namespace platform {

void Pause(std::chrono::microseconds length);

// Installs what Pause does instead of sleeping; an empty hook sleeps again.
using PauseHook = std::function<void(std::chrono::microseconds)>;
void SetPauseHook(PauseHook hook);

// What must happen before every real wait; the terminal installs the
// refresh of the screen here, so that the host need not know the terminal.
using BeforePause = void (*)();
void SetBeforePause(BeforePause before);

} // namespace platform
