// Expanding "*" over a mail directory of 2,000 mailboxes, beside the least
// the operating system must do for it: list the directory, ask each entry's
// inode, and read each candidate's attribute word once.

#include <benchmark/benchmark.h>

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
#include "platform/Console.h"
#include "platform/DosAttrib.h"

namespace {

constexpr int MailboxCount = 2000;

class MailDirectory {
public:
    MailDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mailbench.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
        for (int i = 1; i <= MailboxCount; ++i) {
            const std::string name = path_ + "U" + std::to_string(10000 + i).substr(1);
            const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0666);
            if (fd >= 0) ::close(fd);
            platform::SetDosAttributes(name, platform::AttrReadOnly | platform::AttrHidden);
        }
    }
    ~MailDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    MailDirectory(const MailDirectory&) = delete;
    MailDirectory& operator=(const MailDirectory&) = delete;
    const std::string& Path() const { return path_; }
private:
    std::string path_;
};

const MailDirectory& Directory() {
    static const MailDirectory dir;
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

template <class Body>
double SecondsPerIteration(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return state.iterations() ? spent.count() / static_cast<double>(state.iterations()) : 0;
}

void BM_SystemCallFloor(benchmark::State& state) {
    const std::string dir = Directory().Path();
    FloorSeconds = SecondsPerIteration(state, [&] { benchmark::DoNotOptimize(SystemCallFloor(dir)); });
}
BENCHMARK(BM_SystemCallFloor)->Unit(benchmark::kMillisecond);

void BM_ExpandStar(benchmark::State& state) {
    frame::MailDir = Directory().Path();
    frame::UserId = "FRED";
    platform::ResetScreen();
    const double seconds = SecondsPerIteration(state, [] {
        addressing::ClearAddressees();
        addressing::ExpandAddressList("*");
        benchmark::DoNotOptimize(addressing::AddresseeCount);
    });
    if (FloorSeconds > 0) state.counters["ratio_to_floor"] = seconds / FloorSeconds;
}
BENCHMARK(BM_ExpandStar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
