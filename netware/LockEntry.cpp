#include "netware/Locking.h"

#include "datetime/DateTime.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/LockFiles.h"

namespace netware {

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
        if (c == ' ') name.erase(i, 1);
    }
    return name + std::string(LockExtension);
}

uint16_t MinutesOfDay(std::string_view text) {
    if (text.size() < 5) return 0;
    auto digit = [&](size_t k) { return static_cast<uint8_t>(static_cast<uint8_t>(text[k]) - '0'); };
    return static_cast<uint16_t>((10 * digit(0) + digit(1)) * 60 + 10 * digit(3) + digit(4));
}

std::string LockEntry() {
    std::string entry = datetime::TimeText() + "  Locked by " + CurrentUserName();
    entry += '\0';
    return frame::Cut(entry, 79);
}

void WriteLockEntry(int fd) {
    platform::WriteLockBytes(fd, LockEntry());
    LockHeld = true;
}

} // namespace netware
