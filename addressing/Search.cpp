#include "addressing/Expansion.h"
#include "frame/Program.h"
#include "netware/NetWare.h"
#include "platform/Addressing.h"
#include "platform/Directory.h"
#include "platform/DosAttrib.h"

namespace addressing {

std::vector<std::string> SearchMailDir(std::string_view word) {
    std::vector<std::string> found;
    for (const auto& entry : platform::ListDirectory(frame::MailDir)) {
        // A symbolic link could lead out of the mail directory: only regular
        // files themselves are addressees.
        if (!entry.Regular || !MatchesWord(word, entry.Name)) continue;
        // Transfer copies carry the system attribute; a file that vanished
        // since the listing is no addressee either.
        const auto attr = platform::SearchDosAttributes(frame::MailDir + entry.Name);
        if (!attr || (*attr & platform::AttrSystem)) continue;
        found.push_back(entry.Name);
    }
    return found;
}

bool LoggedOn(std::string_view name) {
    if (!netware::NetWarePresent()) return false;
    // Works whether or not the list carries its count byte in front: a
    // connection number is never 0.
    const auto list = netware::UserConnections(name);
    return !list.empty() && list.front() != 0;
}

} // namespace addressing
