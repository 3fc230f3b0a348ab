#include "platform/host/Parallel.h"

#include <atomic>
#include <deque>
#include <exception>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Blocks every signal on this thread while it lives: threads made meanwhile
// start with that mask.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

class Pool;
Pool& ThePool();

// Threads made once and kept: making a thread costs about as much as a part
// of the work it is made for.
class Pool {
public:
    Pool() {
        // A child made by fork has none of the threads: it makes its own at
        // its first need instead of waiting for them forever.
        pthread_atfork(nullptr, nullptr, [] { ThePool().workers_.clear(); });
    }

    // Runs the parts, Part(0) and any without a thread here.
    void Run(unsigned count, const std::function<void(unsigned)>& part) {
        const unsigned helpers = Grow(count > 0 ? count - 1 : 0);
        failures_.assign(count, nullptr);
        job_ = &part;
        left_.store(helpers, std::memory_order_relaxed);
        for (unsigned i = 0; i < helpers; ++i) {
            workers_[i].Turn.fetch_add(1, std::memory_order_release);
            workers_[i].Turn.notify_one();
        }
        if (count > 0) RunPart(0);
        for (unsigned i = helpers + 1; i < count; ++i) RunPart(i);
        for (unsigned left; (left = left_.load(std::memory_order_acquire)) != 0;) left_.wait(left);
        job_ = nullptr;
        for (const std::exception_ptr& failure : failures_)
            if (failure) std::rethrow_exception(failure);
    }

private:
    struct Worker {
        std::atomic<unsigned> Turn{0};   // one more for each call it takes part in
    };

    // Makes threads up to Wanted; the number there is.
    unsigned Grow(unsigned wanted) {
        if (workers_.size() >= wanted) return wanted;
        SignalsHeld held;
        while (workers_.size() < wanted) {
            const unsigned index = static_cast<unsigned>(workers_.size());
            Worker& worker = workers_.emplace_back();
            try {
                std::thread([this, &worker, index] { Serve(worker, index + 1); }).detach();
            } catch (const std::system_error&) {
                workers_.pop_back();
                break;
            }
        }
        return static_cast<unsigned>(workers_.size());
    }

    void Serve(Worker& worker, unsigned part) {
        unsigned seen = 0;
        for (;;) {
            worker.Turn.wait(seen, std::memory_order_acquire);
            seen = worker.Turn.load(std::memory_order_acquire);
            RunPart(part);
            if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) left_.notify_one();
        }
    }

    void RunPart(unsigned i) {
        try {
            (*job_)(i);
        } catch (...) {
            failures_[i] = std::current_exception();
        }
    }

    std::deque<Worker> workers_;   // where each stays put
    const std::function<void(unsigned)>* job_ = nullptr;
    std::vector<std::exception_ptr> failures_;
    std::atomic<unsigned> left_{0};   // helpers still at their parts
};

// Never destroyed: its threads wait until the process ends.
Pool& ThePool() {
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* pool = ::new (storage) Pool;
    return *pool;
}

} // namespace

unsigned UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

void RunInParallel(unsigned count, const std::function<void(unsigned)>& part) { ThePool().Run(count, part); }

} // namespace platform
