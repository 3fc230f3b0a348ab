// Sixteen users send a message to one mailbox from the command line at the
// same moment, against the same sixteen sends one after another. The ratio
// depends on the cores the machine has, so their number is printed with it.

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <sched.h>

#include "BenchSupport.h"
#include "ProcessRuns.h"

namespace {

constexpr int Senders = 16;

std::string SenderName(int i) { return "S" + std::to_string(100 + i).substr(1); }

std::vector<bench::Command> Sends(const std::string& dir, const std::string& text) {
    std::vector<bench::Command> sends;
    for (int i = 1; i <= Senders; ++i)
        sends.push_back({{MAIL_PROGRAM, text, "FRED"}, {"MAIL=" + dir, "ID=" + SenderName(i), "PATH=/usr/bin:/bin"}});
    return sends;
}

// Fresh, empty mailboxes for the addressee and every sender.
void Reset(const std::string& dir) {
    bench::MakeMailboxes(dir, Senders + 1, [](int i) { return i > Senders ? std::string("FRED") : SenderName(i); });
    for (int i = 1; i <= Senders + 1; ++i) {
        const std::string name = dir + (i > Senders ? std::string("FRED") : SenderName(i));
        std::ofstream(name, std::ios::trunc).flush();
    }
}

// The cores this process may run on, which a CPU mask (taskset, a
// container's limit) makes fewer than the machine has.
unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

} // namespace

int main() {
    constexpr int Rounds = 15;
    bench::ScratchDir dir;
    const std::string text = dir.Path() + "note.txt";
    std::ofstream(text) << "The staff meeting moves to Thursday at ten.\nRoom 2 as usual.\n\nFred\n";
    const std::vector<bench::Command> sends = Sends(dir.Path(), text);

    std::vector<double> together, oneByOne;
    for (int round = 0; round < Rounds; ++round) {
        Reset(dir.Path());
        double start = bench::Now();
        std::vector<pid_t> running;
        for (const bench::Command& send : sends) running.push_back(bench::Start(send));
        int failed = 0;
        for (pid_t pid : running) failed += bench::Wait(pid).Status != 0;
        together.push_back(bench::Now() - start);

        Reset(dir.Path());
        start = bench::Now();
        for (const bench::Command& send : sends) failed += bench::RunOnce(send).End.Status != 0;
        oneByOne.push_back(bench::Now() - start);
        if (failed) {
            std::fprintf(stderr, "%d sends did not reach the mailbox\n", failed);
            return 1;
        }
    }
    const double a = bench::Median(together), b = bench::Median(oneByOne);
    std::printf("%d concurrent senders / the same sends serially (medians of %d, %u cores): %.2f (%.1f ms / %.1f ms)\n",
                Senders, Rounds, UsableCores(), a / b, a * 1e3, b * 1e3);
    return 0;
}
