/*
 * Small console helpers built on the terminal layer, and the working directory in the form that
 * file names can be appended to.
 */
#include "frame/Shared.h"

#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"

namespace frame {

void WaitForKey() {
    // Nobody can answer: asking would only leave the words in the output.
    if (term::InputEnded()) return;
    term::Write("Strike a key when ready . . . ");
    term::ReadKeyOrEnd();
    term::GotoXY(1, term::WhereY());
    term::ClrEol();
    while (term::KeyPressed()) term::ReadKeyOrEnd();
}

std::string DriveDirectory(int) { return platform::CurrentDirectory(); }

std::string DirectoryWithSlash() {
    std::string dir = DriveDirectory(0);
    // The root already ends in "/" and gets no second one.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

void WriteMenuLabel(std::string_view label) {
    // An empty label must stop here, as substr(1) on it would throw.
    if (label.empty()) return;
    term::SetTextAttr(term::TextAttr() | 0x08);
    term::Write(label.substr(0, 1));
    // Clears the intensity bit rather than restoring the old attribute, so the bit is off
    // afterwards even if it was on before.
    term::SetTextAttr(term::TextAttr() & ~0x08);
    term::Write(label.substr(1));
    term::Write(" ");
}

} // namespace frame
