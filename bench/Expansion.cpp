// Expanding "*" over a mail directory of 2,000 mailboxes, beside the least
// the operating system must do for it: list the directory, ask each entry's
// inode, and read each candidate's attribute word once.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "addressing/Expansion.h"
#include "frame/Program.h"
#include "platform/DosAttrib.h"
#include "platform/TermIo.h"

namespace {

constexpr int MailboxCount = 2000;

// The mail directory every benchmark of this program works in.
const bench::ScratchDir& Directory() {
    static const bench::ScratchDir dir;
    static const bool made = (bench::MakeMailboxes(dir.Path(), MailboxCount, [](int i) { return "U" + std::to_string(10000 + i).substr(1); }), true);
    (void)made;
    return dir;
}

double FloorSeconds = 0;   // per iteration, measured by the first benchmark

// The limit: the same system calls in the plainest loop that makes them.
int SystemCallFloor(const std::string& dir) {
    int found = 0;
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return 0;
    const int fd = ::dirfd(handle);
    char value[64];
    std::string path = dir;
    while (const dirent* entry = ::readdir(handle)) {
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        path.resize(dir.size());
        path += entry->d_name;
        if (::getxattr(path.c_str(), platform::DosAttribXattrName, value, sizeof value) >= 0) ++found;
    }
    ::closedir(handle);
    return found;
}

void BM_SystemCallFloor(benchmark::State& state) {
    const std::string dir = Directory().Path();
    FloorSeconds = bench::SecondsPerIteration(state, [&] { benchmark::DoNotOptimize(SystemCallFloor(dir)); });
}
BENCHMARK(BM_SystemCallFloor)->Unit(benchmark::kMillisecond);

void BM_ExpandStar(benchmark::State& state) {
    frame::MailDir = Directory().Path();
    frame::UserId = "FRED";
    platform::ResetScreen();
    const double seconds = bench::SecondsPerIteration(state, [] {
        addressing::ClearAddressees();
        addressing::ExpandAddressList("*");
        benchmark::DoNotOptimize(addressing::AddresseeCount);
    });
    if (FloorSeconds > 0) state.counters["ratio_to_floor"] = seconds / FloorSeconds;
}
BENCHMARK(BM_ExpandStar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
