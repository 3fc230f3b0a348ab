#include "platform/Printer.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/Privilege.h"
#include "platform/Spawn.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

constexpr const char* LprPath = "/usr/bin/lpr";

// The job's bytes in an anonymous file: lpr reads them at its own pace,
// with no pipe to fill up and no SIGPIPE when it stops reading early.
int JobFile(std::string_view data, UniqueFd& out) {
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

} // namespace

PrintResult PrintRaw(std::string_view data) {
    using Outcome = PrintResult::Outcome;
    UniqueFd job;
    if (int err = JobFile(data, job)) return {Outcome::NotStarted, err};

    // A set-group-ID run starts only the system's own lpr, never one that
    // PATH chooses (also inside a user-rights scope, where the ids no
    // longer show it).
    const bool fixed = PrivateRun();
    char program[] = "lpr";
    char* argv[] = {program, nullptr};
    SpawnResult run = SpawnAndWait(fixed ? LprPath : program, !fixed, argv, job.get());
    if (run.Err) return {Outcome::NotStarted, run.Err};
    return run.Status == 0 ? PrintResult{} : PrintResult{Outcome::Failed, run.Status};
}

} // namespace platform
