// Sixteen users send a message to one mailbox from the command line at the
// same moment, against the same sixteen sends one after another. The ratio
// depends on the cores the machine has, so their number is printed with it.
// Each send's process is made beforehand and waits at a gate: started one
// by one from here, the sends would wait on this loop's spawning instead of
// on each other. Opening the gate runs them all at once; one after another,
// each is timed from its own gate. The spawning loop's figure is printed too.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "ProcessRuns.h"
#include "platform/host/Parallel.h"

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
    // Every measurement starts on a settled disk: the sends would else pay
    // for writing out what the set-up (and any work before the benchmark)
    // left unwritten, at once more than one after another.
    ::sync();
}

// A process made for Send that runs it once the gate's writing end is
// closed (the read sees its end), with output and errors on /dev/null.
pid_t AtGate(const bench::Command& send, int gate, int gateWrite) {
    std::vector<char*> argv = bench::CStrings(send.Args), envp = bench::CStrings(send.Env);
    pid_t pid = ::fork();
    if (pid < 0) std::exit(1);
    if (pid > 0) return pid;
    ::close(gateWrite);   // else the gate never opens: the read waits on this process too
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    char byte;
    while (::read(gate, &byte, 1) > 0) {
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

struct Gate {
    int Read = -1, Write = -1;
    Gate() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::exit(1);
        Read = fds[0];
        Write = fds[1];
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() { Open(); }
    void Open() {
        if (Write >= 0) ::close(Write);
        if (Read >= 0) ::close(Read);
        Write = Read = -1;
    }
};

// The sends at once from their gate, or one after another each from its
// own; the seconds, and the sends that failed.
double AtOnce(const std::vector<bench::Command>& sends, int& failed) {
    Gate gate;
    std::vector<pid_t> waiting;
    for (const bench::Command& send : sends) waiting.push_back(AtGate(send, gate.Read, gate.Write));
    double start = bench::Now();
    gate.Open();
    for (pid_t pid : waiting) failed += bench::Wait(pid).Status != 0;
    return bench::Now() - start;
}

double OneAfterAnother(const std::vector<bench::Command>& sends, int& failed) {
    double total = 0;
    for (const bench::Command& send : sends) {
        Gate gate;
        pid_t pid = AtGate(send, gate.Read, gate.Write);
        double start = bench::Now();
        gate.Open();
        failed += bench::Wait(pid).Status != 0;
        total += bench::Now() - start;
    }
    return total;
}

} // namespace

int main() {
    constexpr int Rounds = 15;
    bench::ScratchDir dir;
    const std::string text = dir.Path() + "note.txt";
    std::ofstream(text) << "The staff meeting moves to Thursday at ten.\nRoom 2 as usual.\n\nFred\n";
    const std::vector<bench::Command> sends = Sends(dir.Path(), text);

    std::vector<double> together, oneByOne, spawned, spawnedOneByOne;
    for (int round = 0; round < Rounds; ++round) {
        int failed = 0;
        Reset(dir.Path());
        together.push_back(AtOnce(sends, failed));
        Reset(dir.Path());
        oneByOne.push_back(OneAfterAnother(sends, failed));

        // The same, each send started from here in turn.
        Reset(dir.Path());
        double start = bench::Now();
        std::vector<pid_t> running;
        for (const bench::Command& send : sends) running.push_back(bench::Start(send));
        for (pid_t pid : running) failed += bench::Wait(pid).Status != 0;
        spawned.push_back(bench::Now() - start);
        Reset(dir.Path());
        start = bench::Now();
        for (const bench::Command& send : sends) failed += bench::RunOnce(send).End.Status != 0;
        spawnedOneByOne.push_back(bench::Now() - start);
        if (failed) {
            std::fprintf(stderr, "%d sends did not reach the mailbox\n", failed);
            return 1;
        }
    }
    const double a = bench::Median(together), b = bench::Median(oneByOne);
    std::printf("%d concurrent senders / the same sends serially (medians of %d, %u cores): %.2f (%.1f ms / %.1f ms)\n",
                Senders, Rounds, platform::UsableProcessors(), a / b, a * 1e3, b * 1e3);
    const double c = bench::Median(spawned), d = bench::Median(spawnedOneByOne);
    std::printf("The same, each send started in turn by this benchmark: %.2f (%.1f ms / %.1f ms)\n", c / d, c * 1e3,
                d * 1e3);
    return 0;
}
