#include "screen/Printing.h"

#include <cstring>

#include "frame/Program.h"
#include "frame/Shared.h"
#include "platform/Printer.h"
#include "platform/TermIo.h"
#include "screen/MessageView.h"
#include "store/Ring.h"

namespace screen {
namespace {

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
        term::Write(").");
    }
    term::Bell();
    term::WriteLn();
    term::WriteLn();
    frame::WaitForKey();
}

} // namespace

void PrintCommand() {
    term::Write("Printing . . .");
    platform::PrintResult result = platform::PrintRaw(LinuxPrintout());
    if (!result.Printed()) {
        ReportNotPrinted(result);
        return;
    }
    // Printing satisfies "must print" only for a message from someone else.
    store::Message& m = store::Current();
    if (SenderName != frame::UserId && m.Flags.Has('P')) {
        m.Flags.Remove('P');
        store::MailboxChanged = true;
    }
}

} // namespace screen
