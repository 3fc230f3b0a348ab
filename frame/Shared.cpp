#include "frame/Shared.h"

#include "platform/Console.h"
#include "platform/Files.h"

namespace frame {

void WaitForKey() {
    con::Write("Strike a key when ready . . . ");
    con::ReadKeyOrEnd();
    con::GotoXY(1, con::WhereY());
    con::ClrEol();
    while (con::KeyPressed()) con::ReadKeyOrEnd();
}

std::string DriveDirectory(int) { return platform::CurrentDirectory(); }

std::string DirectoryWithSlash() {
    std::string dir = DriveDirectory(0);
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

void WriteMenuLabel(std::string_view label) {
    if (label.empty()) return;
    con::SetTextAttr(con::TextAttr() | 0x08);
    con::Write(label.substr(0, 1));
    con::SetTextAttr(con::TextAttr() & ~0x08);
    con::Write(label.substr(1));
    con::Write(" ");
}

} // namespace frame
