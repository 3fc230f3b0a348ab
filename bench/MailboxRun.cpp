// The mail program's load and rewrite of a large mailbox, run headless with
// "q" as its only key, against a durable copy of the same file in one plain
// C process (read all, write, flush, rename, flush the directory), in pairs
// of runs that take turns going first; and the peak memory of the mail
// runs against the mailbox's size. Two samples: messages of 3 short lines
// and of 20 full lines. MAIL_BENCH_MESSAGES sets the number of messages
// (10,000 unless given; 100,000 needs about 700 MB of scratch disk),
// MAIL_BENCH_ROUNDS the pairs per sample (9 unless given).

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "ProcessRuns.h"
#include "platform/DosAttrib.h"

namespace {

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) std::exit(1);
}

long ReadPeak(const std::string& path) {
    std::ifstream in(path);
    long kb = 0;
    in >> kb;
    return kb;
}

// Runs the sample's pairs; false when the mail program failed.
bool Measure(const bench::Sample& sample, long count, int rounds) {
    bench::ScratchDir dir;
    const std::string data = bench::SampleMailbox(count, sample);
    const std::string mailbox = dir.Path() + "FRED";
    const std::string source = dir.Path() + "SOURCE";
    const std::string keys = dir.Path() + "KEYS";
    const std::string peakFile = dir.Path() + "PEAK";
    WriteFile(keys, "q");

    // Both through the small runner that reports the peak, so that both pay
    // for it alike.
    bench::Command mail{{PEAK_MEMORY_PROGRAM, peakFile, MAIL_PROGRAM},
                        {"DIRMAIL=" + dir.Path(), "ID=FRED", "PATH=/usr/bin:/bin"},
                        keys};
    bench::Command copy{{PEAK_MEMORY_PROGRAM, dir.Path() + "PEAK.COPY", DURABLE_COPY_PROGRAM, source,
                         dir.Path() + "COPY", dir.Path()},
                        {}};

    std::vector<double> mailTimes, copyTimes, ratios, peaks;
    for (int round = 0; round < rounds; ++round) {
        WriteFile(mailbox, data);
        platform::SetDosAttributes(mailbox, platform::AttrReadOnly | platform::AttrHidden);
        WriteFile(source, data);
        // Both runs start on clean files: whichever ran first would else
        // pay for writing out what the set-up just wrote.
        ::sync();
        bench::Timed run, floor;
        if (round % 2 == 0) {
            run = bench::RunOnce(mail);
            floor = bench::RunOnce(copy);
        } else {
            floor = bench::RunOnce(copy);
            run = bench::RunOnce(mail);
        }
        if (run.End.Status != 0) {
            std::fprintf(stderr, "the mail program ended with code %d\n", run.End.Status);
            return false;
        }
        if (floor.End.Status != 0) return false;
        mailTimes.push_back(run.Seconds);
        copyTimes.push_back(floor.Seconds);
        ratios.push_back(run.Seconds / floor.Seconds);
        peaks.push_back(static_cast<double>(ReadPeak(peakFile)) * 1024);
    }
    const double size = static_cast<double>(data.size()), peak = bench::Median(peaks);
    std::printf("Load plus rewrite of %ld messages of %s (%.1f MB), headless q / durable copy (median of %d "
                "pairs): %.2f (%.1f ms / %.1f ms)\n",
                count, sample.Name, size / 1e6, rounds, bench::Median(ratios), bench::Median(mailTimes) * 1e3,
                bench::Median(copyTimes) * 1e3);
    std::printf("Peak memory of that run / mailbox size: %.2f (%.1f MB / %.1f MB)\n", peak / size, peak / 1e6,
                size / 1e6);
    return true;
}

} // namespace

int main() {
    const long count = bench::EnvNumber("MAIL_BENCH_MESSAGES", 10'000);
    const int rounds = static_cast<int>(bench::EnvNumber("MAIL_BENCH_ROUNDS", 9));
    for (const bench::Sample* sample : {&bench::ShortMessages, &bench::FullMessages})
        if (!Measure(*sample, count, rounds)) return 1;
    return 0;
}
