#include "platform/SambaConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/Spawn.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

constexpr const char* TestparmPath = "/usr/bin/testparm";
// A hung testparm must not hang the doctor.
constexpr int ListingTimeoutMs = 10000;

std::string ReadFrom(int fd) {
    std::string text;
    if (::lseek(fd, 0, SEEK_SET) != 0) return text;
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(block, static_cast<size_t>(n));
    }
    return text;
}

} // namespace

SambaListing ReadSambaConfig() {
    SambaListing listing;
    // The listing goes into an anonymous file: testparm writes at its own
    // pace and no pipe fills up while this process waits for it.
    UniqueFd out(::memfd_create("testparm", MFD_CLOEXEC));
    if (!out) {
        listing.Installed = false;
        return listing;
    }
    const auto testparm = FindHelper("testparm", TestparmPath);
    if (!testparm) {
        listing.Installed = false;
        return listing;
    }
    char program[] = "testparm", suppress[] = "-s", verbose[] = "-v";
    char* argv[] = {program, suppress, verbose, nullptr};
    SpawnResult run = SpawnAndWait(testparm->c_str(), argv, {-1, out.get(), -1}, nullptr, ListingTimeoutMs);
    listing.Installed = run.Err == 0;
    if (run.Err || run.TimedOut) return listing;
    listing.Status = run.Status;
    listing.Text = ReadFrom(out.get());
    return listing;
}

std::optional<std::string> ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

} // namespace platform
