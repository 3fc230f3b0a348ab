// Delivering one message to 300 addressees, beside the least the operating
// system must do for it: for each mailbox create a lock file, open the
// mailbox, append the message, close it, set its attributes and remove the
// lock file. Two such loops: the plainest lock file (an exclusive create),
// and the lock files this program makes, which a killed run cannot leave
// half made and a run removes only while they are its own.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "delivery/Deliver.h"
#include "frame/Program.h"
#include "netware/NetWare.h"
#include "platform/files/DosAttrib.h"
#include "platform/terminal/TermIo.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace {

constexpr int AddresseeCount = 300;

std::string NameOf(int i) { return "U" + std::to_string(1000 + i).substr(1); }

// The mail directory every benchmark of this program works in.
const bench::ScratchDir& Directory() {
    static const bench::ScratchDir dir;
    static const bool made = (bench::MakeMailboxes(dir.Path(), AddresseeCount, NameOf), true);
    (void)made;
    return dir;
}

// A message of a few lines, as a user would send it.
void ComposeMessage() {
    store::ResetRing();
    store::NewMessage();
    store::Current().Subject = "Staff meeting";
    for (const char* line : {"The staff meeting moves to Thursday at ten.", "Room 2 as usual.", "", "Fred"})
        store::Current().Body.push_back({line});
    store::StampMessage();
}

void FillAddressees() {
    addressing::ClearAddressees();
    for (int i = 1; i <= AddresseeCount; ++i) addressing::InsertName(NameOf(i));
    addressing::AddressText = "U*";
}

double FloorSeconds = 0;     // per iteration, measured by the first benchmark
double DeliverSeconds = 0;   // per iteration, by the second

// The mailbox attributes after a delivery, as the attribute's bytes.
std::string AttributesAfterDelivery(const std::string& dir) {
    const std::string sample = dir + "SAMPLE";
    const int fd = ::open(sample.c_str(), O_CREAT | O_WRONLY, 0666);
    if (fd >= 0) ::close(fd);
    platform::SetDosAttributes(sample, platform::AttrReadOnly | platform::AttrHidden | platform::AttrArchive);
    std::string value(256, '\0');
    const ssize_t n = ::lgetxattr(sample.c_str(), platform::DosAttribXattrName, value.data(), value.size());
    ::unlink(sample.c_str());
    if (n < 0) std::abort();
    value.resize(static_cast<size_t>(n));
    return value;
}

// The limit: the same work per addressee in the plainest loop, with the
// fewest system calls: take the lock file, append, set the attributes,
// drop the lock file.
void SystemCallFloor(const std::string& dir, const std::string& message, const std::string& attributes) {
    static constexpr char Entry[] = "10:30  Locked by FRED";
    for (int i = AddresseeCount; i >= 1; --i) {
        const std::string mailbox = dir + NameOf(i);
        const std::string lock = mailbox + ".LOK";
        const int lockFd = ::open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
        if (lockFd < 0) std::abort();
        if (::write(lockFd, Entry, sizeof Entry) < 0) std::abort();
        const int fd = ::open(mailbox.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || ::write(fd, message.data(), message.size()) < 0) std::abort();
        ::close(fd);
        if (::lsetxattr(mailbox.c_str(), platform::DosAttribXattrName, attributes.data(), attributes.size(), 0) != 0)
            std::abort();
        ::close(lockFd);
        ::unlink(lock.c_str());
    }
}

// The same loop with the lock files this program makes, so that a lock is
// never seen half made: an unnamed file, flocked and filled with the entry
// and the run's tag, then linked in under the lock's name. The append reads
// the mailbox's last bytes first (a message left torn, a Ctrl-Z at the end),
// and the attributes are read and written only when they change, as other
// fields of the attribute must survive. The release checks that the name
// still names the lock file held before it removes it.
void SameLockFloor(const std::string& dir, const std::string& message, const std::string& attributes) {
    static constexpr char Entry[] = "10:30:00  Locked by FRED\0TAG 0123456789abcdef0123456789abcdef 12345\n";
    char tail[128];
    char held[256];
    for (int i = AddresseeCount; i >= 1; --i) {
        const std::string mailbox = dir + NameOf(i);
        const std::string lock = mailbox + ".LOK";
        const int lockFd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) std::abort();
        if (::pwrite(lockFd, Entry, sizeof Entry - 1, 0) < 0) std::abort();
        const std::string fdPath = "/proc/self/fd/" + std::to_string(lockFd);
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, lock.c_str(), AT_SYMLINK_FOLLOW) != 0) std::abort();
        const int fd = ::open(mailbox.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
        const off_t from = st.st_size > static_cast<off_t>(sizeof tail) ? st.st_size - static_cast<off_t>(sizeof tail) : 0;
        if (st.st_size > 0 && ::pread(fd, tail, static_cast<size_t>(st.st_size - from), from) < 0) std::abort();
        if (::write(fd, message.data(), message.size()) < 0) std::abort();
        ::close(fd);
        const ssize_t n = ::lgetxattr(mailbox.c_str(), platform::DosAttribXattrName, held, sizeof held);
        if (n != static_cast<ssize_t>(attributes.size()) || attributes.compare(0, attributes.size(), held, static_cast<size_t>(n)) != 0)
            if (::lsetxattr(mailbox.c_str(), platform::DosAttribXattrName, attributes.data(), attributes.size(), 0) != 0)
                std::abort();
        // The lock file's name goes only while it still names the file held,
        // so that a run never removes a lock that is not its own.
        struct stat heldFile {}, named {};
        if (::fstat(lockFd, &heldFile) != 0 || ::lstat(lock.c_str(), &named) != 0) std::abort();
        if (heldFile.st_ino == named.st_ino && heldFile.st_dev == named.st_dev) ::unlink(lock.c_str());
        ::close(lockFd);
    }
}

double SameLockFloorSeconds = 0;

// Seconds per iteration of a floor loop, on the message the program sends.
template <class Loop>
double MeasureFloor(benchmark::State& state, Loop loop) {
    ComposeMessage();
    const std::string message = store::FormatMessage(store::Current());
    const std::string dir = Directory().Path();
    const std::string attributes = AttributesAfterDelivery(dir);
    return bench::SecondsPerIteration(state, [&] { loop(dir, message, attributes); });
}

void BM_SameLockFloor(benchmark::State& state) { SameLockFloorSeconds = MeasureFloor(state, SameLockFloor); }
BENCHMARK(BM_SameLockFloor)->Unit(benchmark::kMillisecond);

void BM_SystemCallFloor(benchmark::State& state) { FloorSeconds = MeasureFloor(state, SystemCallFloor); }
BENCHMARK(BM_SystemCallFloor)->Unit(benchmark::kMillisecond);

void BM_DeliverToThreeHundred(benchmark::State& state) {
    frame::MailDir = Directory().Path();
    frame::UserId = "FRED";
    frame::CommandLineSend = true;   // no screen clearing between runs
    platform::ResetScreen();
    netware::ResetNetWare();
    ComposeMessage();
    int unserved = 0;
    const double seconds = bench::SecondsPerIteration(state, [&] {
        FillAddressees();
        unserved = delivery::DeliverMessage();
        benchmark::DoNotOptimize(unserved);
    });
    if (unserved != 0) state.SkipWithError("not every addressee was served");
    if (FloorSeconds > 0) state.counters["ratio_to_floor"] = seconds / FloorSeconds;
    if (SameLockFloorSeconds > 0) state.counters["ratio_to_same_lock_floor"] = seconds / SameLockFloorSeconds;
    DeliverSeconds = seconds;
}
BENCHMARK(BM_DeliverToThreeHundred)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (FloorSeconds > 0 && DeliverSeconds > 0)
        std::printf("One message to %d mailboxes / the system-call loop: %.2f (%.1f ms / %.1f ms)\n", AddresseeCount,
                    DeliverSeconds / FloorSeconds, DeliverSeconds * 1e3, FloorSeconds * 1e3);
    if (SameLockFloorSeconds > 0 && DeliverSeconds > 0)
        std::printf("One message to %d mailboxes / the loop with the same lock files: %.2f (%.1f ms / %.1f ms)\n",
                    AddresseeCount, DeliverSeconds / SameLockFloorSeconds, DeliverSeconds * 1e3,
                    SameLockFloorSeconds * 1e3);
    return 0;
}
