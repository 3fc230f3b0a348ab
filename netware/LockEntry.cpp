/*
 * Makes and reads the contents of a lock file: an entry with the time and user name, ended by a
 * NUL, and after it a tag with the boot ID, the process number and a copy of the entry. The
 * locking code writes both parts together and later uses the tag to learn whether the writer
 * belonged to this boot, and the entry to learn whose lock it is.
 */
#include "netware/Locking.h"

#include "datetime/DateTime.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/LockFiles.h"

namespace netware {
namespace {

constexpr std::string_view LockedBy = "  Locked by ";
constexpr std::string_view TagStart = "TAG ";
constexpr size_t TimeLength = 8;
constexpr size_t NameStart = 20;   // after the time and LockedBy

} // namespace

std::string LockFileName(const std::string& path) {
    std::string name = path;
    // Only the last component is looked at: a full stop in a directory name
    // is never an extension.
    for (size_t i = name.size(); i-- > 0;) {
        char c = name[i];
        if (c == '/') break;
        if (c == '.') {
            name.resize(i);
            break;
        }
        // Walking backwards, an erased blank shifts only characters that were already looked at.
        if (c == ' ') name.erase(i, 1);
    }
    return name + std::string(LockExtension);
}

// Takes the hour from characters 0 and 1 and the minute from 3 and 4: "09:41:07" gives 9 * 60 + 41
// = 581.
uint16_t MinutesOfDay(std::string_view text) {
    if (text.size() < 5) return 0;
    auto digit = [&](size_t k) { return static_cast<uint8_t>(static_cast<uint8_t>(text[k]) - '0'); };
    return static_cast<uint16_t>((10 * digit(0) + digit(1)) * 60 + 10 * digit(3) + digit(4));
}

std::string LockEntry() {
    std::string entry = datetime::TimeText() + std::string(LockedBy) + CurrentUserName();
    entry += '\0';
    // Readers look for the entry's NUL within the same 79 bytes.
    return frame::Cut(entry, 79);
}

namespace {

// The time and the name of an entry (without its NUL), as its tag copies them.
std::string CopyOf(std::string_view entry) {
    if (entry.size() < NameStart) return {};
    return std::string(entry.substr(0, TimeLength)) + " " + std::string(entry.substr(NameStart));
}

} // namespace

std::string LockTag(std::string_view entry) {
    const std::string& boot = platform::BootId();
    // Without a boot ID the file gets the entry alone, which OriginOfTag reports as None.
    if (boot.empty()) return {};
    if (!entry.empty() && entry.back() == '\0') entry.remove_suffix(1);
    std::string tag = std::string(TagStart) + boot + " " + std::to_string(platform::ProcessId()) + " " + CopyOf(entry);
    tag += '\0';
    return tag;
}

// For the entry "09:41:07  Locked by ANN", the tag "TAG b1 412 09:41:07 ANN" splits into the boot
// b1, the process number, which is checked only for being digits, and the copy "09:41:07 ANN".
TagOrigin OriginOfTag(std::string_view bytes, size_t nul) {
    if (nul >= bytes.size()) return TagOrigin::None;
    std::string_view tag = bytes.substr(nul + 1);
    size_t end = tag.find('\0');
    if (end == std::string_view::npos || !tag.starts_with(TagStart)) return TagOrigin::None;
    tag = tag.substr(TagStart.size(), end - TagStart.size());
    const size_t blank = tag.find(' ');
    if (blank == 0 || blank == std::string_view::npos) return TagOrigin::None;
    const std::string_view boot = tag.substr(0, blank);
    tag.remove_prefix(blank + 1);
    size_t digits = 0;
    while (digits < tag.size() && tag[digits] >= '0' && tag[digits] <= '9') ++digits;
    if (digits == 0 || digits >= tag.size() || tag[digits] != ' ') return TagOrigin::None;
    tag.remove_prefix(digits + 1);
    // A copy of the system that keeps no flock may have written its entry
    // over this one and left the old tag behind: that tag proves nothing.
    const std::string copy = CopyOf(bytes.substr(0, nul));
    if (copy.empty() || tag != copy) return TagOrigin::None;
    const std::string& own = platform::BootId();
    // An unknown boot ID of our own matches nothing, so a well-formed tag then counts as from
    // another boot.
    return !own.empty() && boot == own ? TagOrigin::ThisBoot : TagOrigin::OtherBoot;
}

// Where flock reaches every host, or the mount is local, a free flock already speaks for all
// possible holders.
bool HolderMayLiveElsewhere(std::string_view bytes, const platform::MountEntry& mount) {
    if (platform::KindOfMount(mount) == platform::ClusterKind::Local || platform::FlockReachesEveryHost(mount))
        return false;
    const size_t nul = bytes.substr(0, 79).find('\0');
    return nul != std::string_view::npos && OriginOfTag(bytes, nul) == TagOrigin::OtherBoot;
}

std::string TaggedLockEntry() {
    const std::string entry = LockEntry();
    return entry + LockTag(entry);
}

bool OwnEntry(std::string_view entry, std::string_view name) {
    // The blank before and the NUL after keep ANN from matching JOANN or ANNE.
    const std::string own = " " + std::string(name) + '\0';
    if (entry.find(own, 1) != std::string_view::npos) return true;
    if (entry.size() <= NameStart || entry.back() != '\0' || entry.substr(TimeLength, LockedBy.size()) != LockedBy)
        return false;
    // Names that differ as written still match when they clean to the same ID; an empty ID matches
    // nobody.
    const std::string id = frame::CleanUserId(name);
    return !id.empty() && frame::CleanUserId(entry.substr(NameStart, entry.size() - NameStart - 1)) == id;
}

void WriteLockEntry(int fd) {
    platform::WriteLockBytes(fd, TaggedLockEntry());
    LockHeld = true;
}

} // namespace netware
