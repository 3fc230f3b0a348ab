// The mail program's load and rewrite of a large mailbox, run headless with
// "q" as its only key, against a durable copy of the same file in one plain
// C process (read all, write, flush, rename, flush the directory), in pairs
// of runs; and the peak memory of that run against the mailbox's size.
// MAIL_BENCH_MESSAGES sets the number of messages (10,000 unless given;
// 100,000 needs about 400 MB of scratch disk).

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "ProcessRuns.h"
#include "platform/files/DosAttrib.h"

namespace {

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) std::exit(1);
}

} // namespace

int main() {
    const long count = bench::EnvNumber("MAIL_BENCH_MESSAGES", 10'000);
    const int rounds = count > 20'000 ? 3 : 7;
    bench::ScratchDir dir;
    const std::string data = bench::SampleMailbox(count);
    const std::string mailbox = dir.Path() + "FRED";
    const std::string source = dir.Path() + "SOURCE";
    const std::string keys = dir.Path() + "KEYS";
    WriteFile(keys, "q");

    bench::Command mail{{MAIL_PROGRAM}, {"MAIL=" + dir.Path(), "ID=FRED", "PATH=/usr/bin:/bin"}, keys};
    bench::Command copy{{DURABLE_COPY_PROGRAM, source, dir.Path() + "COPY", dir.Path()}, {}};

    // The peak is taken in a run of its own, through the small runner.
    const std::string peakFile = dir.Path() + "PEAK";
    bench::Command measured = mail;
    measured.Args.insert(measured.Args.begin(), {PEAK_MEMORY_PROGRAM, peakFile});

    std::vector<double> mailTimes, copyTimes, peaks;
    auto restore = [&] {
        WriteFile(mailbox, data);
        platform::SetDosAttributes(mailbox, platform::AttrReadOnly | platform::AttrHidden);
    };
    for (int round = 0; round < rounds; ++round) {
        restore();
        WriteFile(source, data);
        // Both runs start on clean files: whichever ran first would else
        // pay for writing out what the set-up just wrote.
        ::sync();
        bench::Timed run = bench::RunOnce(mail);
        if (run.End.Status != 0) {
            std::fprintf(stderr, "the mail program ended with code %d\n", run.End.Status);
            return 1;
        }
        bench::Timed floor = bench::RunOnce(copy);
        if (floor.End.Status != 0) return 1;
        mailTimes.push_back(run.Seconds);
        copyTimes.push_back(floor.Seconds);

        restore();
        if (bench::RunOnce(measured).End.Status != 0) return 1;
        std::ifstream in(peakFile);
        long kb = 0;
        in >> kb;
        peaks.push_back(static_cast<double>(kb) * 1024);
    }
    const double mailTime = bench::Median(mailTimes), copyTime = bench::Median(copyTimes);
    const double peak = bench::Median(peaks), size = static_cast<double>(data.size());
    std::printf("Load plus rewrite of %ld messages, headless q / durable copy (medians of %d): %.2f (%.1f ms / %.1f ms)\n",
                count, rounds, mailTime / copyTime, mailTime * 1e3, copyTime * 1e3);
    std::printf("Peak memory of that run / mailbox size: %.2f (%.1f MB / %.1f MB)\n", peak / size, peak / 1e6,
                size / 1e6);
    return 0;
}
