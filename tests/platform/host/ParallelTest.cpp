// Work spread over a pool of threads: every part once, part 0 on the
// caller, failures after all parts in part order, the same threads call
// after call, and no signal ever taken by a helper.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <pthread.h>
#include <sys/wait.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/host/Parallel.h"

namespace platform {
namespace {

// The thread each part ran on, and how often each ran.
struct Runs {
    explicit Runs(unsigned count) : Times(count), Threads(count) {}
    std::vector<std::atomic<int>> Times;
    std::vector<std::thread::id> Threads;
};

Runs RunAll(unsigned count) {
    Runs runs(count);
    RunInParallel(count, [&](unsigned i) {
        runs.Threads[i] = std::this_thread::get_id();
        ++runs.Times[i];
    });
    return runs;
}

std::set<std::thread::id> HelpersOf(const Runs& runs) {
    return {runs.Threads.begin() + (runs.Threads.empty() ? 0 : 1), runs.Threads.end()};
}

void WaitFor(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::yield();
}

TEST(RunInParallel, RunsEveryPartOnceAndPartZeroOnTheCaller) {
    const unsigned processors = UsableProcessors();
    ASSERT_GE(processors, 1u);
    for (unsigned count : {0u, 1u, 2u, processors + 3}) {
        SCOPED_TRACE(count);
        const Runs runs = RunAll(count);
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(runs.Times[i].load(), 1) << "part " << i;
            const bool onCaller = runs.Threads[i] == std::this_thread::get_id();
            EXPECT_EQ(onCaller, i == 0) << "part " << i;
        }
    }
}

TEST(RunInParallel, RethrowsTheFirstFailureInPartOrderOnceAllPartsEnded) {
    // Part 3 fails first; part 1 fails after it; part 2 ends only after
    // both, and must have ended when the failure comes back.
    std::atomic<bool> threeFailed{false}, oneFailed{false}, twoEnded{false};
    try {
        RunInParallel(4, [&](unsigned i) {
            if (i == 3) {
                threeFailed = true;
                throw std::runtime_error("three");
            }
            if (i == 1) {
                WaitFor(threeFailed);
                oneFailed = true;
                throw std::runtime_error("one");
            }
            if (i == 2) {
                WaitFor(oneFailed);
                twoEnded = true;
            }
        });
        FAIL() << "nothing rethrown";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), "one");
        EXPECT_TRUE(twoEnded.load());
    }
    // The pool is fit for the next call.
    const Runs runs = RunAll(4);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(runs.Times[i].load(), 1);
}

TEST(RunInParallel, KeepsItsThreadsAndGrowsForMoreParts) {
    const std::set<std::thread::id> first = HelpersOf(RunAll(3));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(HelpersOf(RunAll(3)), first);
    EXPECT_EQ(HelpersOf(RunAll(2)).size(), 1u);
    const std::set<std::thread::id> more = HelpersOf(RunAll(7));
    EXPECT_EQ(more.size(), 6u);
    for (const std::thread::id& helper : first) EXPECT_TRUE(more.count(helper)) << "a helper was replaced";
    EXPECT_FALSE(more.count(std::this_thread::get_id()));
}

// Standard and real-time signals that a mask can hold: not SIGKILL and
// SIGSTOP, nor the two below SIGRTMIN, which are the C library's own.
std::vector<int> EverySignal() {
    std::vector<int> signals;
    for (int s = 1; s < 32; ++s)
        if (s != SIGKILL && s != SIGSTOP) signals.push_back(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

sigset_t MaskNow() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

TEST(RunInParallel, HelpersHoldEverySignalAndTheCallersMaskStays) {
    sigset_t before;
    sigemptyset(&before);
    sigaddset(&before, SIGUSR2);
    sigaddset(&before, SIGTERM);
    sigset_t saved;
    pthread_sigmask(SIG_SETMASK, &before, &saved);
    const unsigned count = UsableProcessors() + 2;
    std::vector<sigset_t> masks(count);
    RunInParallel(count, [&](unsigned i) { masks[i] = MaskNow(); });
    const sigset_t after = MaskNow();
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);

    for (int s : EverySignal()) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sigismember(&after, s), sigismember(&before, s));
        EXPECT_EQ(sigismember(&masks[0], s), sigismember(&before, s));
        for (unsigned i = 1; i < count; ++i) EXPECT_EQ(sigismember(&masks[i], s), 1) << "part " << i;
    }
}

std::atomic<pthread_t> handledOn{};
std::atomic<bool> handled{false};

void Note(int) {
    handledOn = pthread_self();
    handled = true;
}

TEST(RunInParallel, ASignalToTheProcessIsTakenByTheCaller) {
    static_assert(std::atomic<pthread_t>::is_always_lock_free);
    struct sigaction note {}, old {};
    note.sa_handler = Note;
    sigemptyset(&note.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &note, &old), 0);
    sigset_t usr1, saved;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_UNBLOCK, &usr1, &saved);
    handled = false;

    // Sent from a helper while every part still runs: only the caller,
    // waiting for the helpers, can take it.
    RunInParallel(UsableProcessors() + 2, [&](unsigned i) {
        if (i != 1) return WaitFor(handled);
        ::kill(::getpid(), SIGUSR1);
        WaitFor(handled);
    });
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_TRUE(pthread_equal(handledOn.load(), pthread_self()));
}

TEST(RunInParallel, AForkedChildMakesThreadsOfItsOwn) {
    RunAll(3);   // the parent's pool has helpers
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);   // a child waiting for the parent's threads would hang
        const Runs runs = RunAll(4);
        for (const std::atomic<int>& times : runs.Times)
            if (times != 1) ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
} // namespace platform
