#pragma once
// Work spread over the processors, for the few jobs large enough to gain
// from it.

#include <functional>

namespace platform {

// The processors this process may run on: at least 1.
unsigned UsableProcessors();

// Runs Part(0) .. Part(Count - 1) at once: Part(0) on the calling thread,
// each other one on a thread of a pool that is made at the first need and
// then waits, asleep, for the next call. Those threads never take a signal
// (a signal is the program's own thread's to handle). Returns once all
// parts have ended, rethrowing the first exception any of them raised, in
// part order. A part no thread could be made for runs on the calling
// thread. Only the program's own thread calls this.
void RunInParallel(unsigned count, const std::function<void(unsigned)>& part);

} // namespace platform
