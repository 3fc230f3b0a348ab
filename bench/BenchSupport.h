#pragma once
// What the benchmarks share: a scratch mail directory, mailboxes in it, and
// the wall time of one iteration (the floors and the program are compared in
// real time, system calls included).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/DosAttrib.h"

namespace bench {

// The library applies --benchmark_color only to a reporter it makes itself:
// a reporter of the benchmark's own gets the same choice from here ("auto",
// the default, is colour on a terminal only).
inline benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv) {
    std::string color = "auto";
    const std::string flag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with(flag)) color = std::string(argv[i]).substr(flag.size());
    const bool on = color == "auto" ? ::isatty(STDOUT_FILENO) == 1
                                    : color == "true" || color == "yes" || color == "1" || color == "always";
    return on ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

// A temporary directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mailbench.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path_; }   // ends in "/"
private:
    std::string path_;
};

// Empty mailboxes NameOf(1) to NameOf(Count), read-only and hidden as at rest.
template <class NameOf>
void MakeMailboxes(const std::string& dir, int count, NameOf nameOf) {
    for (int i = 1; i <= count; ++i) {
        const std::string name = dir + nameOf(i);
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0666);
        if (fd >= 0) ::close(fd);
        platform::SetDosAttributes(name, platform::AttrReadOnly | platform::AttrHidden);
    }
}

template <class Body>
double SecondsPerIteration(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return state.iterations() ? spent.count() / static_cast<double>(state.iterations()) : 0;
}

} // namespace bench
