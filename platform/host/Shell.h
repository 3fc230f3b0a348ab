#pragma once
// The NetWare shell seam. Every shell call goes through Call with the
// function number (AH), the sub-function or flag byte (AL), the request and
// reply buffers, and the time-out the Log File call takes. Its result is the
// byte the shell returns in AL: a completion code (0 = success), the lock
// mode, or the connection number, by function.

#include <cstdint>
#include <span>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    virtual uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request,
                         std::span<uint8_t> reply, uint16_t timeoutTicks) = 0;
    // The errno behind the last call's failure when no retry can pass it
    // (a lock file that cannot be created); 0 otherwise. A shell on this
    // platform keeps it beside the reply, as NetWare keeps nothing like it.
    virtual int FailureCause() const { return 0; }
};

// No shell loaded: every call leaves AL as it was, so Get Lock Mode never
// reports mode 1 and NetWare counts as absent.
class AbsentShell : public Shell {
public:
    uint8_t Call(uint8_t, uint8_t sub, std::span<const uint8_t>, std::span<uint8_t>, uint16_t) override {
        return sub;
    }
};

Shell& TheShell();
// Installs a shell (not owned); nullptr goes back to the absent shell.
void SetShell(Shell* shell);

} // namespace platform
