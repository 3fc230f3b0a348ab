/*
 * Turns a Samba configuration listing, and the lock files of the mail directory, into findings
 * with a fix and into notes. CheckSamba reads the host's configuration and hands its text to
 * CheckSambaShares, which has it parsed into shares, drops those that name no fixed directory, and
 * passes the ones at or above the mail directory to CheckShare. CheckLockClocks stands apart from
 * that path: it compares the time written in each lock file with the file's age. Results are only
 * appended to the caller's lists.
 */
#include "doctor/SambaChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "datetime/DateTime.h"
#include "frame/Text.h"
#include "netware/Locking.h"
#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/Files.h"
#include "platform/SambaConfig.h"

namespace doctor {
namespace {

// The early return matters: substr with a start of npos would throw. The "\r" in the set lets
// lines that end in CR LF parse like others.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 may be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An option the listing does not hold arrives here as an empty string and so counts as no.
bool IsYes(const std::string& value) {
    const std::string v = Lower(value);
    return v == "yes" || v == "true" || v == "1" || v == "on";
}

// A share path, and the mail directory, as the file system names them.
std::string Resolved(std::string path) {
    // A path that cannot be resolved is compared as written, less its trailing slashes:
    // "/srv/mail//" becomes "/srv/mail", while "/" stays.
    if (auto real = platform::ResolvedPath(path)) return *real;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A prefix counts only when it ends at a path component: "/srv" reaches "/srv/mail" because a "/"
// follows it, "/srv/ma" does not. The root is taken first, since the character after its own "/"
// is not another one.
bool Reaches(const std::string& sharePath, const std::string& dir) {
    if (sharePath == "/") return true;
    return dir == sharePath || (dir.size() > sharePath.size() && dir.compare(0, sharePath.size(), sharePath) == 0 &&
                                dir[sharePath.size()] == '/');
}

const std::string Reload = "; then smbcontrol smbd reload-config";

// In the private set-up one finding ends the matter, as the advice is to remove the share and its
// options no longer count. Otherwise the attribute and the caching checks are independent, so a
// share can get none, one or both.
void CheckShare(const SambaShare& share, const std::string& dir, bool privateSetUp, Findings& findings) {
    const std::string called = "The Samba share [" + share.Name + "] (" + share.Value("path") + ")";
    const std::string in = "in the share [" + share.Name + "] of smb.conf: ";
    if (privateSetUp) {
        findings.push_back({called + " reaches the private mail directory " + dir +
                                ": its users reach every mailbox there, not only through dirmail.",
                            "remove the share [" + share.Name + "] from smb.conf (a share is for the shared-group set-up)" +
                                Reload});
        return;
    }
    if (!IsYes(share.Value("store dos attributes"))) {
        std::string mapped;
        // Collects the options whose value is neither empty nor "no", so a value such as
        // "permissions" counts as mapping too. With map archive = yes and map readonly =
        // permissions the text becomes "map archive, map readonly".
        for (const char* bit : {"map archive", "map hidden", "map system", "map readonly"})
            if (Lower(share.Value(bit)) != "no" && !share.Value(bit).empty())
                mapped += (mapped.empty() ? "" : ", ") + std::string(bit);
        const std::string problem =
            mapped.empty() ? " keeps no DOS attributes: its clients see none of those this program keeps in "
                             "user.DOSATTRIB, and what they set is lost."
                           : " keeps the DOS attributes in permission bits (" + mapped +
                                 "), not in user.DOSATTRIB where this program keeps them.";
        findings.push_back({called + problem, in +
                                                  "store dos attributes = yes, map archive = no, map hidden = no, "
                                                  "map system = no, map readonly = no" +
                                                  Reload});
    }
    // Oplocks and leases let a client keep its own copy of a file; only
    // kernel oplocks break them when a program on the server opens it.
    const bool oplocks = IsYes(share.Value("oplocks")) && !IsYes(share.Value("kernel oplocks"));
    // Fake oplocks are enough by themselves: kernel oplocks = yes cancels only the first half of
    // this test.
    if (oplocks || IsYes(share.Value("fake oplocks")))
        findings.push_back({called + " lets its clients cache files (oplocks" +
                                (IsYes(share.Value("smb2 leases")) ? " and SMB2 leases" : "") +
                                ") that this program changes on the server: a workstation can read a mailbox or lock "
                                "file that is no longer there.",
                            in + "oplocks = no, level2 oplocks = no" +
                                (IsYes(share.Value("fake oplocks")) ? ", fake oplocks = no" : "") + Reload});
}

// Reads fixed positions 0, 3 and 6 without checking them, so IsTimeText must have accepted the
// text first. "01:02:03" gives 3600 + 120 + 3 = 3723.
int SecondsOfDay(std::string_view hhmmss) {
    auto two = [&](size_t at) { return (hhmmss[at] - '0') * 10 + (hhmmss[at + 1] - '0'); };
    return two(0) * 3600 + two(3) * 60 + two(6);
}

// Only the first eight bytes are judged, because a lock entry goes on after its time.
bool IsTimeText(std::string_view text) {
    if (text.size() < 8) return false;
    for (size_t i = 0; i < 8; ++i)
        if ((i == 2 || i == 5) ? text[i] != ':' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

} // namespace

// Looks up without adding an entry. An absent option and one set to nothing look the same to
// callers, and the name must be given in lower case.
std::string SambaShare::Value(const std::string& name) const {
    const auto found = Values.find(name);
    return found == Values.end() ? std::string() : found->second;
}

std::vector<SambaShare> ParseSambaListing(std::string_view listing) {
    std::map<std::string, std::string> global;
    std::vector<SambaShare> shares;
    // Where the next "name = value" line is stored; null until the first section header, so lines
    // before it are dropped.
    std::map<std::string, std::string>* section = nullptr;
    while (!listing.empty()) {
        const auto end = listing.find('\n');
        const std::string line = Trimmed(listing.substr(0, end));
        // The last line may lack its newline; then all that remains is removed, which ends the
        // loop.
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            if (Lower(name) == "global") {
                section = &global;
            } else {
                // push_back may move the shares already stored, so a pointer into them would
                // dangle; section is therefore set anew right after it.
                shares.push_back({name, {}});
                section = &shares.back().Values;
            }
            continue;
        }
        const auto equals = line.find('=');
        // Only the first "=" splits the line, so a value may hold more of them. A name repeated
        // within a section keeps its last value.
        if (!section || equals == std::string::npos) continue;
        (*section)[Lower(Trimmed(std::string_view(line).substr(0, equals)))] =
            Trimmed(std::string_view(line).substr(equals + 1));
    }
    // insert leaves names that are already there alone, so a share's own value wins over the
    // global one. Doing this after the loop lets a [global] section count wherever it stands in
    // the listing.
    for (SambaShare& share : shares) share.Values.insert(global.begin(), global.end());
    return shares;
}

void CheckSambaShares(const std::string& dir, bool privateSetUp, std::string_view listing, Findings& findings,
                      std::vector<std::string>& notes) {
    // Only the comparison uses the resolved path; the messages name the directory as the caller
    // gave it.
    const std::string mailDir = Resolved(dir);
    for (const SambaShare& share : ParseSambaListing(listing)) {
        const std::string path = share.Value("path");
        // A printer, a share switched off, or a path made per user or
        // client (%U, %m ...) that names no one directory.
        if (path.empty() || path.find('%') != std::string::npos || IsYes(share.Value("printable")) ||
            (!share.Value("available").empty() && !IsYes(share.Value("available"))))
            continue;
        if (!Reaches(Resolved(path), mailDir)) continue;
        CheckShare(share, dir, privateSetUp, findings);
        // The note is added even when CheckShare found nothing wrong, since no share option
        // settles the clocks.
        if (!privateSetUp)
            notes.push_back("The Samba share [" + share.Name + "] reaches " + dir +
                            ": its workstations must take their time from this host, in its time zone (they judge "
                            "every lock by the time of day in its entry, and clear one more than five minutes off).");
    }
}

void CheckSamba(const std::string& dir, bool privateSetUp, Findings& findings, std::vector<std::string>& notes) {
    const platform::SambaListing listing = platform::ReadSambaConfig();
    if (listing.Installed) CheckSambaShares(dir, privateSetUp, listing.Text, findings, notes);
}

// The name is appended to dir as it is, so dir must end in "/".
void CheckLockClocks(const std::string& dir, Findings& findings) {
    constexpr int Day = 24 * 60 * 60, Tolerance = 60, NameStart = 20;
    const int now = SecondsOfDay(datetime::TimeText());
    for (const platform::DirEntry& entry : platform::ListDirectory(dir)) {
        // The name is upper-cased before the comparison, so a lock file is recognised in either
        // case.
        if (!entry.Regular || !frame::UpperCase(entry.Name).ends_with(netware::LockExtension)) continue;
        const std::string path = dir + entry.Name;
        const auto status = platform::StatusOf(path);
        const platform::ReadResult file = platform::ReadWholeFile(path);
        // A lock file can vanish between the listing and the read; that, a failed read and
        // contents that do not begin with a time are passed over without a finding.
        if (!status || file.Error || !IsTimeText(file.Data)) continue;
        const std::string_view bytes(file.Data);
        // The time of day the file was last written, by this host. The remainder of a negative
        // number is negative in C++, hence the added Day: at 00:00:10 with an age of 30 seconds,
        // -20 becomes 86380, which is 23:59:40.
        const int written = ((now - static_cast<int>(status->AgeSeconds % Day)) % Day + Day) % Day;
        int off = std::abs(SecondsOfDay(bytes) - written);
        // Takes the shorter way round midnight: 23:59:50 against 00:00:20 differs by 86370 seconds
        // one way and by 30 the other, so it is within the tolerance.
        off = std::min(off, Day - off);
        if (off <= Tolerance) continue;
        // The holder's name runs from NameStart to the first NUL of the file. Without a NUL, or
        // with one at or before NameStart, the holder is shown as "?".
        const auto nul = bytes.find('\0');
        const std::string holder =
            nul != std::string_view::npos && nul > NameStart ? std::string(bytes.substr(NameStart, nul - NameStart)) : "?";
        // Rounds to the nearest minute: 89 seconds gives 1 and 90 gives 2. It cannot be 0, as
        // anything up to 60 seconds was passed over above.
        const std::string minutes = std::to_string((off + 30) / 60);
        findings.push_back(
            {"The lock file " + path + " says " + std::string(bytes.substr(0, 8)) + " by the clock of " + holder +
                 "'s workstation, " + minutes + (minutes == "1" ? " minute" : " minutes") +
                 " from this host's clock when it was written: a workstation whose clock or time zone is more than "
                 "five minutes off clears live locks, and its own are cleared while it holds them.",
             "set the clock of " + holder + "'s workstation from the server (NET TIME \\\\SERVER /SET /YES in its "
                                            "login script, or the Windows time service), in the server's time zone"});
    }
}

} // namespace doctor
