#include "screen/Printing.h"

#include <cstring>

#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "platform/terminal/Charset.h"
#include "platform/host/Printer.h"
#include "platform/terminal/TermIo.h"
#include "screen/MessageView.h"
#include "store/Ring.h"

namespace screen {
namespace {

// Two rows of the screen at most.
constexpr size_t ComplaintWidth = 158;

// lpr's own words, in the locale's character set, shown as plain text.
std::string ShownComplaint(const std::string& complaint) {
    std::string plain = frame::StripControlChars(complaint);
    if (platform::IsUtf8(plain, true)) return frame::Cut(platform::Utf8ToCp437(plain), ComplaintWidth);
    for (char& c : plain)
        if (static_cast<unsigned char>(c) >= 128) c = '?';
    return frame::Cut(plain, ComplaintWidth);
}

// On Linux a missing or refusing printer is common: it is told, never fatal.
void ReportNotPrinted(const platform::PrintResult& result) {
    term::WriteLn();
    term::ErrorLines error;
    if (result.Result == platform::PrintResult::Outcome::NotStarted) {
        term::Write("The message was not printed (lpr: ");
        term::Write(std::strerror(result.Detail));
        term::Write(").");
    } else {
        term::Write("The message was not printed (lpr ended with status ");
        term::WriteNum(result.Detail);
        const std::string complaint = ShownComplaint(result.Complaint);
        if (complaint.empty()) {
            term::Write(").");
        } else {
            term::WriteLn("):");
            term::Write(complaint);
        }
    }
    term::Bell();
    term::WriteLn();
    // A message that must be printed on a host that cannot print would be
    // held for good; File takes Print's place there.
    if (MustPrint()) {
        const platform::PrintingState state = platform::PrintingOnThisHost();
        if (state != platform::PrintingState::Possible) {
            term::WriteLn();
            term::Write("Printing is not possible on this host (");
            term::Write(platform::WhyNoPrinting(state));
            term::WriteLn("): filing the message");
            term::WriteLn("with File clears its P flag instead.");
        }
    }
    term::WriteLn();
    frame::WaitForKey();
}

} // namespace

bool MustPrint() {
    return store::HasCurrent() && SenderName != frame::UserId && store::Current().Flags.Has('P');
}

bool PrintCommand() {
    term::Write("Printing . . .");
    platform::PrintResult result = platform::PrintRaw(LinuxPrintout());
    if (!result.Printed()) {
        ReportNotPrinted(result);
        return false;
    }
    // Printing satisfies "must print" only for a message from someone else.
    if (MustPrint()) {
        store::Current().Flags.Remove('P');
        store::MailboxChanged = true;
    }
    return true;
}

} // namespace screen
