#include "addressing/DistLists.h"
#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "console/TextEditor.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/terminal/TermIo.h"

namespace addressing {
namespace {

// What leaving the editor leaves of the text: no empty lines at its end.
void TidyEnd(store::LineList& lines) {
    while (!lines.empty() && lines.back().Text.empty()) lines.pop_back();
}

} // namespace

void DistCommand() {
    term::Write("Please enter the name of the distribution list : ");
    const std::string typed = console::EditField(term::WhereX() + 1, 0, 8,
                                                 console::CharRange('!', '~', "*?"), "$");
    AddressText = frame::Cut(frame::StripNameChars(frame::UpperCase(typed)), MaxAddressText);
    term::WriteLn();
    OpenDistList();
    if (netware::LockHeld) {
        console::EditTitle = "Distribution list " + AddressText;
        try {
            console::EditText(DistLines);
        } catch (const platform::Hangup&) {
            // The user has gone: the list is saved as leaving the editor would.
            TidyEnd(DistLines);
            SaveDistList();
            throw;
        }
        SaveDistList();
    }
    term::ClrScr();
}

} // namespace addressing
