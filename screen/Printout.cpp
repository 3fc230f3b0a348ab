/*
 * Builds the printout of the current message in two steps. WritePrintout lays it out with the
 * printer's mixed CR and LF sequences, and LayoutAsLinuxText turns such a layout into LF-ended
 * lines in a given character set. LinuxPrintout joins the two, using the locale's set. A current
 * message must exist before either printout function is called.
 */
#include "screen/Printing.h"

#include "console/FieldEditor.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "platform/terminal/Charset.h"
#include "store/Ring.h"

namespace screen {
namespace {

// LF CR CR LF: a line end followed by a blank line, as printers and the
// files written by every other copy of the program have it.
constexpr std::string_view BlankAfter = "\n\r\r\n";
constexpr std::string_view LineEnd = "\r\n";

} // namespace

// Appends to f without clearing it.
void WritePrintout(std::string& f) {
    const store::Message& m = store::Current();
    const std::string doubleRule = console::Replicate(79, "=");
    f += doubleRule;
    f += BlankAfter;
    f += "Network  Mail  from  " + frame::UserId + "'s  mailbox.";
    f += BlankAfter;
    f += "From      : " + m.From.str();
    f += LineEnd;
    if (!m.CopiedBy.empty()) {
        f += "Copied by : " + m.CopiedBy.str();
        f += LineEnd;
    }
    // A message addressed to this user alone gets no "To" line.
    if (!m.Recipients.empty() && m.Recipients != frame::UserId) {
        f += "To        : " + m.Recipients.str();
        f += LineEnd;
    }
    if (!m.Flags.Empty()) {
        f += "Flags     : ";
        for (char letter : m.Flags.Letters()) {
            f += letter;
            f += ' ';
        }
        f += LineEnd;
    }
    // Follows a CR LF, so the bytes are CR LF LF CR: a line end and an empty line before the date.
    f += "\n\r";
    f += m.DateStamp;
    f += BlankAfter;
    f += console::Replicate(79, "-");
    f += BlankAfter;
    if (!frame::IsBlank(m.Subject)) {
        f += "Subject   : " + m.Subject.str();
        f += BlankAfter;
    }
    m.Body.ForEachLine([&](std::string_view text) {
        f += text;
        f += LineEnd;
    });
    // The body's lines have ended already, so this leaves an empty line above the closing rule.
    f += LineEnd;
    f += doubleRule;
    f += LineEnd;
}

std::string LayoutAsLinuxText(std::string_view layout, const std::string& codeset) {
    std::string text;
    size_t start = 0;
    for (size_t i = 0; i < layout.size();) {
        char c = layout[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        // Converted a line at a time, so the line-end bytes never reach the conversion.
        text += platform::Cp437ToCharset(layout.substr(start, i - start), codeset);
        text += '\n';
        char pair = c == '\r' ? '\n' : '\r';
        // Only two different characters pair up. LF CR CR LF is taken as LF CR, then CR LF, giving
        // two line ends; LF LF also gives two, one for each byte.
        i += i + 1 < layout.size() && layout[i + 1] == pair ? 2 : 1;
        start = i;
    }
    // A last line without a line end is kept, and none is added.
    if (start < layout.size()) text += platform::Cp437ToCharset(layout.substr(start), codeset);
    return text;
}

std::string LinuxPrintout() {
    std::string layout;
    WritePrintout(layout);
    return LayoutAsLinuxText(layout, platform::LocaleCodeset());
}

} // namespace screen
