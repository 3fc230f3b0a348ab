// Expanding address words over a mail directory of 2,000 mailboxes, beside
// the least the operating system must do for it: list the directory once,
// and read each addressee's attribute word once. Two cases: "*", and a
// list of 300 names, one word each.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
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
#include "platform/files/DosAttrib.h"
#include "platform/terminal/TermIo.h"

namespace {

constexpr int MailboxCount = 2000;
constexpr int NamedCount = 300;

std::string NameOf(int i) { return "U" + std::to_string(10000 + i).substr(1); }

// The mail directory every benchmark of this program works in.
const bench::ScratchDir& Directory() {
    static const bench::ScratchDir dir;
    static const bool made = (bench::MakeMailboxes(dir.Path(), MailboxCount, NameOf), true);
    (void)made;
    return dir;
}

// The limit: the same system calls in the plainest loop that makes them.
// The entry's type comes with the listing on the file systems used here.
template <class Wanted>
int SystemCallFloor(const std::string& dir, Wanted wanted) {
    int found = 0;
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return 0;
    char value[64];
    std::string path = dir;
    while (const dirent* entry = ::readdir(handle)) {
        if (entry->d_type != DT_REG || !wanted(entry->d_name)) continue;
        path.resize(dir.size());
        path += entry->d_name;
        if (::lgetxattr(path.c_str(), platform::DosAttribXattrName, value, sizeof value) >= 0) ++found;
    }
    ::closedir(handle);
    return found;
}

bool AnyName(const char*) { return true; }

// One of the named addressees: U0001 to U0300.
bool Named(const char* name) {
    const std::string text = name;
    return text.size() == 5 && text[0] == 'U' && text.compare(1, 4, "0301") < 0 && text.compare(1, 4, "0000") > 0;
}

double StarFloorSeconds = 0;    // per iteration, measured by the first benchmark
double NamesFloorSeconds = 0;   // by the third

void BM_StarFloor(benchmark::State& state) {
    const std::string dir = Directory().Path();
    StarFloorSeconds = bench::SecondsPerIteration(state, [&] { benchmark::DoNotOptimize(SystemCallFloor(dir, AnyName)); });
}
BENCHMARK(BM_StarFloor)->Unit(benchmark::kMillisecond);

// Seconds per iteration of expanding Text, with its ratio to Floor.
double MeasureExpansion(benchmark::State& state, const std::string& text, double floor) {
    frame::MailDir = Directory().Path();
    frame::UserId = "FRED";
    platform::ResetScreen();
    const double seconds = bench::SecondsPerIteration(state, [&] {
        addressing::ClearAddressees();
        addressing::ExpandAddressList(text);
        benchmark::DoNotOptimize(addressing::AddresseeCount);
    });
    if (floor > 0) state.counters["ratio_to_floor"] = seconds / floor;
    return seconds;
}

double StarSeconds = 0;
double NamesSeconds = 0;

void BM_ExpandStar(benchmark::State& state) { StarSeconds = MeasureExpansion(state, "*", StarFloorSeconds); }
BENCHMARK(BM_ExpandStar)->Unit(benchmark::kMillisecond);

void BM_NamesFloor(benchmark::State& state) {
    const std::string dir = Directory().Path();
    NamesFloorSeconds = bench::SecondsPerIteration(state, [&] { benchmark::DoNotOptimize(SystemCallFloor(dir, Named)); });
}
BENCHMARK(BM_NamesFloor)->Unit(benchmark::kMillisecond);

void BM_ExpandNames(benchmark::State& state) {
    std::string text;
    for (int i = 1; i <= NamedCount; ++i) text += NameOf(i) + " ";
    NamesSeconds = MeasureExpansion(state, text, NamesFloorSeconds);
}
BENCHMARK(BM_ExpandNames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (StarFloorSeconds > 0 && StarSeconds > 0)
        std::printf("Expanding * over %d mailboxes / one listing and attribute reads: %.2f (%.2f ms / %.2f ms)\n",
                    MailboxCount, StarSeconds / StarFloorSeconds, StarSeconds * 1e3, StarFloorSeconds * 1e3);
    if (NamesFloorSeconds > 0 && NamesSeconds > 0)
        std::printf("Expanding %d names over %d mailboxes / one listing and attribute reads: %.2f (%.2f ms / %.2f ms)\n",
                    NamedCount, MailboxCount, NamesSeconds / NamesFloorSeconds, NamesSeconds * 1e3,
                    NamesFloorSeconds * 1e3);
    return 0;
}
