#include "addressing/ListExpansion.h"

#include <algorithm>
#include <cerrno>

#include "addressing/Expansion.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "netware/Locking.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"

namespace addressing {
namespace {

constexpr char CtrlZ = 26;

bool LineEnd(char c) { return c == '\r' || c == '\n'; }

// ListDepth counts the lists open one inside another for one scope.
class DepthStep {
public:
    DepthStep() { ++ListDepth; }
    ~DepthStep() { --ListDepth; }
    DepthStep(const DepthStep&) = delete;
    DepthStep& operator=(const DepthStep&) = delete;
};

void NotRead(const std::string& name, const std::string& why) {
    if (std::find(ListsNotRead.begin(), ListsNotRead.end(), name) == ListsNotRead.end()) ListsNotRead.push_back(name);
    term::ErrorLines error;
    term::WriteLn("- distribution list " + name + " " + why + ": its addressees do not get the message.");
}

} // namespace

std::vector<std::string> ListAddressLines(std::string_view data) {
    if (const size_t z = data.find(CtrlZ); z != std::string_view::npos) data = data.substr(0, z);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (true) {
        while (pos < data.size() && static_cast<unsigned char>(data[pos]) <= 32) ++pos;
        if (pos >= data.size()) return lines;
        size_t end = pos;
        while (end < data.size() && !LineEnd(data[end])) ++end;
        const std::string_view kept = data.substr(pos, std::min(end - pos, MaxWordLength));
        if (kept.front() != '/') lines.push_back(frame::StripNameChars(kept));
        pos = end;
    }
}

void ExpandDistList(const std::string& name) {
    if (ListDepth >= MaxListDepth) {
        {
            term::ErrorLines error;
            term::Write("Distribution list " + name + " nested too deeply.");
            term::Bell();
            term::WriteLn();
        }
        frame::WaitForKey();
        return;
    }
    const DepthStep depth;
    const std::string path = frame::MailDir + name;
    const ListLock lock(path);
    // A list that cannot be locked is not read; after what the lock attempt
    // showed, the sender learns that its members are not served.
    if (!lock.Held()) {
        const std::string cause = netware::LockFailureText(path);
        NotRead(name, "is locked" + (cause.empty() ? "" : " (" + cause + ")"));
        return;
    }
    // A list that vanished since the search is skipped; one that is there
    // but cannot be read is not served either.
    const auto file = platform::ReadWholeFile(path);
    if (file.Error == ENOENT) return;
    if (file.Error != 0) {
        NotRead(name, "cannot be read (" + platform::SystemWords(file.Error) + ")");
        return;
    }
    for (const auto& line : ListAddressLines(file.Data)) ExpandAddressList(line);
}

} // namespace addressing
