/*
 * Shows the addressees that a typed pattern or list expands to, pausing for a key after each full
 * page. ListCommand leaves the asking and the expansion to PromptAddressees, then walks the sorted
 * table that call filled, from slot 1.
 */
#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "platform/terminal/TermIo.h"

namespace addressing {
namespace {

constexpr int NamesPerPage = 176;   // 22 rows of 8 names
constexpr uint8_t Bright = 0x08;
constexpr uint8_t LoggedOnAttr = 0x1C;

void WriteListedName(const std::string& name) {
    std::string cell = frame::PadLeft(name, 9);
    cell += ' ';
    // A list name stands in the table itself when a word such as "*" matched it; only a word
    // beginning with "$" is expanded into the list's members.
    if (name.front() == '$') {
        term::SetTextAttr(term::TextAttr() | Bright);
        term::Write(cell);
        term::SetTextAttr(term::TextAttr() & ~Bright);
        return;
    }
    if (LoggedOn(name))
        term::SetTextAttr(LoggedOnAttr);
    else
        console::SetNormalAttr();
    term::Write(cell);
    console::SetNormalAttr();
}

} // namespace

void ListCommand() {
    term::WriteLn("You can specify which addressees you want listed.  Wildcard characters");
    term::WriteLn("? and * may be used.  (* by itself would list ALL addressees).  You can");
    term::WriteLn("list the addressees in a distribution list by giving its name.");
    term::WriteLn();
    if (AddressText < std::string_view(" ")) AddressText.assign(1, '*');
    if (!PromptAddressees()) return;
    term::WriteLn();
    for (int i = 1; i <= AddresseeCount; ++i) {
        WriteListedName(AddresseeTable[i]);
        if (i % NamesPerPage == 0) {
            term::WriteLn();
            frame::WaitForKey();
            term::WriteLn();
        }
    }
    // With 176 names the loop has already paused after the last one; with 177 one name is left
    // that still needs its pause.
    if (AddresseeCount % NamesPerPage != 0) {
        term::WriteLn();
        frame::WaitForKey();
    }
}

} // namespace addressing
