#include "platform/Printer.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/Spawn.h"
#include "platform/UniqueFd.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* LprPath = "/usr/bin/lpr";
// The spooler asked whether it has a destination; a hung one must not hang
// the File command or the doctor.
constexpr int StatusTimeoutMs = 5000;
// More than a line of the screen's; the rest of a longer complaint is cut.
constexpr size_t ComplaintLimit = 512;

// An anonymous file: lpr reads the job at its own pace, with no pipe to
// fill up and no SIGPIPE when it stops reading early, and writes what it
// has to say with no pipe to block it.
int AnonymousFile(std::string_view data, UniqueFd& out) {
    UniqueFd fd(::memfd_create("printout", MFD_CLOEXEC));
    if (!fd) return errno;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) return errno;
    out = std::move(fd);
    return 0;
}

// The first line written to an anonymous file, without its line end.
std::string FirstLine(const UniqueFd& fd) {
    std::string text(ComplaintLimit, '\0');
    ssize_t n = ::pread(fd.get(), text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.find('\n'));
}

std::optional<std::string> FindLpr() { return FindHelper("lpr", LprPath); }

// This process's environment with LC_ALL=C, for a status command whose
// answer is read.
std::vector<std::string> CLocaleEnvironment() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0) env.emplace_back(*entry);
    env.emplace_back("LC_ALL=C");
    return env;
}

} // namespace

PrintResult PrintRaw(std::string_view data) {
    using Outcome = PrintResult::Outcome;
    UniqueFd job;
    if (int err = AnonymousFile(data, job)) return {Outcome::NotStarted, err, {}};
    UniqueFd complaint;
    if (int err = AnonymousFile({}, complaint)) return {Outcome::NotStarted, err, {}};
    const auto lpr = FindLpr();
    if (!lpr) return {Outcome::NotStarted, ENOENT, {}};
    char program[] = "lpr";
    char* argv[] = {program, nullptr};
    SpawnResult run = SpawnAndWait(lpr->c_str(), argv, {job.get(), -1, complaint.get()});
    if (run.Err) return {Outcome::NotStarted, run.Err, {}};
    if (run.Status == 0) return {};
    return {Outcome::Failed, run.Status, FirstLine(complaint)};
}

PrintingState PrintingOnThisHost() {
    const auto lpr = FindLpr();
    if (!lpr) return PrintingState::NoLpr;
    // The status command of the same spooler, beside its lpr.
    const std::string lpstat = lpr->substr(0, lpr->rfind('/') + 1) + "lpstat";
    if (!IsExecutable(lpstat)) return PrintingState::Possible;
    UniqueFd answer;
    if (AnonymousFile({}, answer)) return PrintingState::Possible;
    std::vector<std::string> env = CLocaleEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = "lpstat";
    char option[] = "-d";
    char* argv[] = {program, option, nullptr};
    SpawnResult run = SpawnAndWait(lpstat.c_str(), argv, {-1, answer.get(), -1}, envp.data(), StatusTimeoutMs);
    if (run.Err || run.TimedOut) return PrintingState::Possible;
    return FirstLine(answer).starts_with("system default destination:") ? PrintingState::Possible
                                                                         : PrintingState::NoDestination;
}

std::string_view WhyNoPrinting(PrintingState state) {
    switch (state) {
    case PrintingState::NoLpr: return "no lpr";
    case PrintingState::NoDestination: return "no print destination";
    case PrintingState::Possible: break;
    }
    return {};
}

} // namespace platform
