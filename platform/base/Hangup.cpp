/*
 * Keeps one process-wide flag, of a type that a signal handler may set.
 */
#include "platform/base/Hangup.h"

#include <csignal>

namespace platform {
namespace {
volatile std::sig_atomic_t hangup = 0;
} // namespace

bool HangupPending() { return hangup != 0; }
void SetHangupPending(bool pending) { hangup = pending ? 1 : 0; }

} // namespace platform
