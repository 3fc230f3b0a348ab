// "dirmail ?" with no new mail waiting, as a login script runs it, against
// /bin/true: how much more than starting a process the check costs. Once as
// a login runs it by default (neither ID nor MAIL_SHELL: the host says who
// the user is), once with ID naming the user.

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProcessRuns.h"
#include "frame/Text.h"
#include "platform/Host.h"

namespace {

struct Way {
    const char* What;
    bench::Command Check;
    std::vector<double> Seconds;
};

} // namespace

int main() {
    constexpr int Runs = 300;
    bench::ScratchDir dir;
    const std::string login = frame::CleanUserId(platform::RealLoginName().value_or(""));
    if (login.empty()) {
        std::fprintf(stderr, "the user id running the benchmark has no login name\n");
        return 1;
    }
    bench::MakeMailboxes(dir.Path(), 1, [](int) { return std::string("FRED"); });
    if (login != "FRED") bench::MakeMailboxes(dir.Path(), 1, [&](int) { return login; });
    const std::string dirMail = "DIRMAIL=" + dir.Path();
    Way ways[] = {
        {"by default (the login)", {{MAIL_PROGRAM, "?"}, {dirMail, "PATH=/usr/bin:/bin"}}, {}},
        {"with ID=FRED", {{MAIL_PROGRAM, "?"}, {dirMail, "ID=FRED", "PATH=/usr/bin:/bin"}}, {}},
    };
    bench::Command floor{{"/bin/true"}, {"PATH=/usr/bin:/bin"}};
    std::vector<double> floors;
    for (int i = 0; i < Runs; ++i) {
        for (Way& way : ways) {
            bench::Timed run = bench::RunOnce(way.Check);
            if (run.End.Status != 0) {
                std::fprintf(stderr, "dirmail ? %s ended with code %d\n", way.What, run.End.Status);
                return 1;
            }
            way.Seconds.push_back(run.Seconds);
        }
        floors.push_back(bench::RunOnce(floor).Seconds);
    }
    const double b = bench::Median(floors);
    for (Way& way : ways) {
        const double a = bench::Median(way.Seconds);
        std::printf("dirmail ? without new mail, %s / /bin/true (medians of %d): %.2f (%.3f ms / %.3f ms)\n",
                    way.What, Runs, a / b, a * 1e3, b * 1e3);
    }
    return 0;
}
