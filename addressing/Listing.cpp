#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "platform/Console.h"

namespace addressing {
namespace {

constexpr int NamesPerPage = 176;   // 22 rows of 8 names
constexpr uint8_t Bright = 0x08;
constexpr uint8_t LoggedOnAttr = 0x1C;

void WriteListedName(const std::string& name) {
    std::string cell = frame::PadLeft(name, 9);
    cell += ' ';
    if (name.front() == '$') {
        con::SetTextAttr(con::TextAttr() | Bright);
        con::Write(cell);
        con::SetTextAttr(con::TextAttr() & ~Bright);
        return;
    }
    if (LoggedOn(name))
        con::SetTextAttr(LoggedOnAttr);
    else
        console::SetNormalAttr();
    con::Write(cell);
    console::SetNormalAttr();
}

} // namespace

void ListCommand() {
    con::WriteLn("You can specify which addressees you want listed.  Wildcard characters");
    con::WriteLn("? and * may be used.  (* by itself would list ALL addressees).  You can");
    con::WriteLn("list the addressees in a distribution list by giving its name.");
    con::WriteLn();
    if (AddressText < std::string_view(" ")) AddressText.assign(1, '*');
    if (!PromptAddressees()) return;
    con::WriteLn();
    for (int i = 1; i <= AddresseeCount; ++i) {
        WriteListedName(AddresseeTable[i]);
        if (i % NamesPerPage == 0) {
            con::WriteLn();
            frame::WaitForKey();
            con::WriteLn();
        }
    }
    if (AddresseeCount % NamesPerPage != 0) {
        con::WriteLn();
        frame::WaitForKey();
    }
}

} // namespace addressing
