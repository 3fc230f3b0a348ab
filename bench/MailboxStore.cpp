// Load plus rewrite of a 10,000-message mailbox (about 18 MB; the variable
// MAIL_BENCH_MESSAGES sets another number) inside one process, against a
// durable plain copy of the same file (read it, write a new file, flush it
// to stable storage, rename it) measured in the same run. The rewrite is the
// one a run goes on from, which reads back what it wrote; the run's last
// rewrite, which does not, is what bench_MailboxRun measures.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "ProcessRuns.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "frame/Program.h"
#include "platform/Files.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace {

class Fixture {
public:
    Fixture() {
        frame::UserId = "FRED";
        frame::MailDir = dir_.Path();
        frame::MailboxPath = frame::MailDir + "FRED";
        data_ = Generate();
    }
    const std::string& Data() const { return data_; }
    std::string Path(const char* name) const { return dir_.Path() + name; }

private:
    static std::string Generate() { return bench::SampleMailbox(bench::EnvNumber("MAIL_BENCH_MESSAGES", 10'000)); }
    bench::ScratchDir dir_;
    std::string data_;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_LoadAndRewrite(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        state.PauseTiming();
        store::ResetRing();
        store::ResetMailboxState();
        if (platform::ReplaceFile(frame::MailboxPath, frame::MailboxPath + ".SRC", f.Data())) std::abort();
        {
            // The allocator tidies the freed ring at its next large request:
            // make that happen here, outside the measurement.
            std::string large(1 << 20, 'x');
            benchmark::DoNotOptimize(large.data());
        }
        state.ResumeTiming();
        store::LoadMailbox(0);
        store::RewriteMailbox();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.Data().size()));
    state.counters["messages"] = static_cast<double>(store::MessageCount);
}

void BM_DurableCopy(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::string source = f.Path("SOURCE");
    std::string copy = f.Path("COPY");
    if (platform::ReplaceFile(source, source + ".TMP", f.Data())) std::abort();
    for (auto _ : state) {
        platform::ReadResult read = platform::ReadWholeFile(source);
        if (read.Error) std::abort();
        if (platform::ReplaceFile(copy, copy + ".TMP", read.Data)) std::abort();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.Data().size()));
}

// Repeated, so that the ratio compares medians on a machine that is busy
// with other work.
BENCHMARK(BM_LoadAndRewrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DurableCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time so the ratio can be reported.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            bool single = run.run_type == Run::RT_Iteration && !times_.count(run.run_name.function_name);
            if (!run.error_occurred && (median || single)) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto store = times_.find("BM_LoadAndRewrite");
        auto copy = times_.find("BM_DurableCopy");
        if (store != times_.end() && copy != times_.end() && copy->second > 0)
            std::printf("Load plus a rewrite the run goes on from, in one process / durable copy (medians): "
                        "%.2f (%.1f ms / %.1f ms, %zu bytes)\n",
                        store->second / copy->second, store->second, copy->second, TheFixture().Data().size());
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    // Read before Initialize, which takes the library's switches out of argv.
    const auto options = bench::ConsoleOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
