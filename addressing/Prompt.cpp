#include "addressing/Prompt.h"

#include "addressing/Expansion.h"
#include "console/FieldEditor.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "platform/TermIo.h"

namespace addressing {
namespace {

constexpr int PromptWidth = 57;

} // namespace

std::string CommandLineAddresses() {
    // A line end or form feed from the command line would split the sender
    // line every addressee's mailbox receives, so control characters go.
    std::string text;
    for (int i = frame::FirstArg + 1; i <= frame::ParamCount(); ++i)
        text += frame::StripControlChars(frame::ParamStr(i)) + ' ';
    return text;
}

std::string CleanAddressList(std::string_view text) {
    return frame::StripNameChars(frame::UpperCase(text));
}

bool PromptAddressees() {
    std::string list;
    if (frame::CommandLineSend) {
        list = CommandLineAddresses();
    } else {
        term::Write("Enter the addressee :");
        list = console::EditField(term::WhereX() + 1, 0, PromptWidth,
                                  console::CharRange(' ', '~'), AddressText);
        term::WriteLn();
    }
    // Every word given is expanded; only the text kept for the screens and
    // the messages' recipient line is cut.
    list = CleanAddressList(list);
    AddressText = frame::Cut(list, MaxAddressText);

    ClearAddressees();
    ExpandAddressList(list);
    if (!DroppedAddressees.empty()) {
        term::ErrorLines error;
        const size_t left = DroppedAddressees.size();
        term::WriteLn(std::to_string(left) + (left == 1 ? " addressee was" : " addressees were") +
                      " left out: a message goes to at most " + std::to_string(MaxAddressees) + " addressees.");
    }
    // The sender must see who will not get the message before going on.
    if (UnknownAddressee || !DroppedAddressees.empty() || !ListsNotRead.empty()) {
        term::Bell();
        frame::WaitForKey();
        term::WriteLn();
    }
    if (AddresseeCount == 1) AddressText = AddresseeTable[1];
    return AddresseeCount > 0;
}

} // namespace addressing
