// "dirmail ?" with no new mail waiting, as a login script runs it, against
// /bin/true: how much more than starting a process the check costs.

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProcessRuns.h"

int main() {
    constexpr int Runs = 300;
    bench::ScratchDir dir;
    bench::MakeMailboxes(dir.Path(), 1, [](int) { return std::string("FRED"); });
    bench::Command check{{MAIL_PROGRAM, "?"}, {"MAIL=" + dir.Path(), "ID=FRED", "PATH=/usr/bin:/bin"}};
    bench::Command floor{{"/bin/true"}, {"PATH=/usr/bin:/bin"}};
    std::vector<double> checks, floors;
    for (int i = 0; i < Runs; ++i) {
        bench::Timed run = bench::RunOnce(check);
        if (run.End.Status != 0) {
            std::fprintf(stderr, "dirmail ? ended with code %d\n", run.End.Status);
            return 1;
        }
        checks.push_back(run.Seconds);
        floors.push_back(bench::RunOnce(floor).Seconds);
    }
    const double a = bench::Median(checks), b = bench::Median(floors);
    std::printf("dirmail ? without new mail / /bin/true (medians of %d): %.2f (%.3f ms / %.3f ms)\n", Runs, a / b,
                a * 1e3, b * 1e3);
    return 0;
}
