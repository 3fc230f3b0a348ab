#include "screen/Printing.h"

#include "console/FieldEditor.h"
#include "delivery/Compose.h"
#include "frame/Shared.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/host/Printer.h"
#include "platform/host/Privilege.h"
#include "platform/terminal/TermIo.h"
#include "store/Ring.h"

namespace screen {
namespace {

constexpr int FileFieldWidth = 65;

void ExplainFiling() {
    term::WriteLn("You can file this message in any text file.  If you specify a new file");
    term::WriteLn("name, the file will be created.  If you give the name of an existing file,");
    term::WriteLn("the message will be added to the end of it.");
    term::WriteLn();
    term::WriteLn("(To take no action, clear the line and press ENTER.)");
    term::WriteLn();
    term::Write("File name :");
}

// A message that must be printed, on a host that cannot print: filing it
// takes Print's place, as otherwise it could never be deleted. Said below
// the row of the open failures, before the name is asked.
bool FilingStandsForPrinting() {
    if (!MustPrint()) return false;
    const platform::PrintingState state = platform::PrintingOnThisHost();
    if (state == platform::PrintingState::Possible) return false;
    term::GotoXY(1, 12);
    term::Write("Printing is not possible on this host (");
    term::Write(platform::WhyNoPrinting(state));
    term::WriteLn("), so filing this");
    term::Write("message clears its P flag (\"must print\").");
    return true;
}

// The field starts from the current directory; one too long for the field
// starts empty (a bare name is then relative to it).
std::string InitialFileName() {
    std::string dir = frame::DirectoryWithSlash();
    return dir.size() <= FileFieldWidth ? dir : std::string();
}

void ReportOpenFailure(int code) {
    term::ErrorLines error;
    switch (code) {
    case 2: term::Write("No file name given."); break;
    case 3: term::Write("Incorrect pathname."); break;
    case 5: term::Write("Access denied."); break;
    default:
        term::WriteNum(code);
        term::Write(" : Unable to open file.");
        break;
    }
    term::Bell();
}

// A write that failed (a full disk, a quota) ends neither the command nor
// the run: the user learns why and may name another file, or none.
void ReportWriteFailure(const platform::Appended& failed) {
    term::Write("Not filed: " + platform::SystemWords(failed.Error) + ".  ");
    term::Write(failed.PartLeft ? "Part of it stays at the end of the file." : "The file is as it was.");
    term::Bell();
}

// Appends the printout to an existing file or creates a missing one; never
// truncates, and takes back what a failing write left. True when written;
// otherwise the failure has been told.
bool FilePrintout(const std::string& name) {
    const std::string printout = LinuxPrintout();
    // The file is the user's: written with the user's own rights only.
    platform::UserRights user;
    // Opening first (creating only a missing file) tells a name that cannot
    // be used, which the user may correct, from a failing write.
    const bool existed = platform::Exists(name);
    if (int err = platform::AppendToFile(name, {}, true)) {
        ReportOpenFailure(platform::DosErrorCode(err, name));
        return false;
    }
    platform::Appended appended = platform::AppendWhole(name, printout, false);
    if (appended.Error) {
        // A file this command made and could not fill does not stay behind.
        if (!existed && !appended.PartLeft) {
            auto made = platform::IdOf(name);
            if (made && made->Size == 0) platform::RemoveFile(name);
        }
        ReportWriteFailure(appended);
        return false;
    }
    return true;
}

} // namespace

void FileCommand() {
    ExplainFiling();
    const bool clearsPrintFlag = FilingStandsForPrinting();
    std::string& name = delivery::FileNameText;
    name = InitialFileName();
    // File names are case-sensitive here: what is typed is used as typed.
    const console::CharSet allowed = console::CharRange('!', '~', "*?");
    do {
        name = console::EditField(13, 8, FileFieldWidth, allowed, name);
        term::Lf();
        term::WriteLn();
        term::ClrEol();   // the previous attempt's message
        if (!name.empty() && FilePrintout(name)) {
            name.clear();
            if (clearsPrintFlag) {
                store::Current().Flags.Remove('P');
                store::MailboxChanged = true;
            }
        }
    } while (!name.empty());
}

} // namespace screen
