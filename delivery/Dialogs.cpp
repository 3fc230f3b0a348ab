#include "delivery/Dialogs.h"

#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "delivery/Highlight.h"
#include "frame/Text.h"
#include "platform/Console.h"
#include "store/Ring.h"

namespace delivery {
namespace {

void WriteTitle(const std::string& title) {
    console::SetReverseAttr();
    con::Write(title);
    con::WriteLn();
    console::SetNormalAttr();
}

void NewLineAfterLf() {
    con::Lf();
    con::Cr();
}

const char* OpenFailureText(int code) {
    switch (code) {
    case 2: return " does not exist.";
    case 3: return " - incorrect path.";
    case 5: return " is already in use.";
    default: return " - error opening file.";
    }
}

} // namespace

void ReadFromFileDialog() {
    store::Message& message = store::Current();
    con::ClrScr();
    WriteTitle(" Reading the message in from a text file ");
    NewLineAfterLf();
    con::Write("You may read in any text file.  The first ");
    con::WriteNum(console::MaxBodyLines);
    con::WriteLn(" lines of the file will");
    con::WriteLn("be read into your message.  After the file has been read in, you will be");
    con::WriteLn("able to edit it before finally sending it to " + addressing::AddressText + ".");
    con::WriteLn();
    con::WriteLn("You must enter the name of the file, and it will be read from");
    con::WriteLn("the current directory.  You may also enter the full \"pathname\"");
    con::WriteLn("of a file if it is not in the current directory.");
    con::WriteLn();
    FileNameText = StartingFileName();
    for (;;) {
        con::GotoXY(1, 11);
        con::Write("File name :");
        FileNameText = console::EditField(con::WhereX() + 1, con::WhereY(), FileNameWidth, FileNameChars(), FileNameText);
        if (frame::IsBlank(FileNameText)) return;
        ReadTextLines(FileNameText, message.Body);
        if (!message.Body.empty()) return;
        con::Lf();
        NewLineAfterLf();
        WriteHighlighted(FileNameText);
        con::Write(" is not available, or is empty.");
        con::ClrEol();
        NewLineAfterLf();
        con::WriteLn("Please enter a file name again, or clear the input line");
        con::Write("and press ENTER if you decide not to read a file in.");
        con::Bell();
        con::WriteLn();
    }
}

void TransferDialog() {
    con::ClrScr();
    WriteTitle(" Transferring a file to " + addressing::AddressText + " ");
    NewLineAfterLf();
    con::WriteLn("Enter the name of the file to be transferred to " + addressing::AddressText + " with your message.");
    TransferName = StartingFileName();
    for (;;) {
        con::GotoXY(1, 5);
        int code = AskFileName(TransferName);
        if (frame::IsBlank(TransferName) || code == 0) return;
        WriteHighlighted(TransferName);
        con::Write(OpenFailureText(code));
        con::ClrEol();
        NewLineAfterLf();
        con::WriteLn("Please enter another file name, or clear the input line");
        con::Write("and press ENTER if you decide not to transfer a file.");
        con::Bell();
    }
}

} // namespace delivery
