/*
 * Asks for a file by name, either to read its text into the message body or to send it along with
 * the message. Both dialogs propose a starting name and ask again on the same row until a usable
 * name or a blank one comes back. They return nothing: the first leaves its result in the current
 * message's body, the second in TransferName, which SendTransferFile reads.
 */
#include "delivery/Dialogs.h"

#include <cerrno>

#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "delivery/Highlight.h"
#include "frame/Text.h"
#include "platform/files/Errors.h"
#include "platform/terminal/TermIo.h"
#include "store/Ring.h"

namespace delivery {
namespace {

void WriteTitle(const std::string& title) {
    console::SetReverseAttr();
    term::Write(title);
    term::WriteLn();
    console::SetNormalAttr();
}

void NewLineAfterLf() {
    term::Lf();
    term::Cr();
}

} // namespace

void ReadFromFileDialog() {
    store::Message& message = store::Current();
    term::ClrScr();
    WriteTitle(" Reading the message in from a text file ");
    NewLineAfterLf();
    term::Write("You may read in any text file.  The first ");
    term::WriteNum(console::MaxBodyLines);
    term::WriteLn(" lines of the file will");
    term::WriteLn("be read into your message.  After the file has been read in, you will be");
    term::WriteLn("able to edit it before finally sending it to " + addressing::AddressText + ".");
    term::WriteLn();
    term::WriteLn("You must enter the name of the file, and it will be read from");
    term::WriteLn("the current directory.  You may also enter the full \"pathname\"");
    term::WriteLn("of a file if it is not in the current directory.");
    term::WriteLn();
    FileNameText = StartingFileName();
    for (;;) {
        // Back to the same row on each try, with the last answer still in the field to be
        // corrected.
        term::GotoXY(1, 11);
        term::Write("File name :");
        FileNameText = console::EditField(term::WhereX() + 1, term::WhereY(), FileNameWidth, FileNameChars(), FileNameText);
        // A blank name at the first prompt leaves the body as it was; after a failed try the body
        // is already empty.
        if (frame::IsBlank(FileNameText)) return;
        // ReadTextLines empties the body before it opens the file, so an empty body afterwards
        // means either no access or no lines.
        ReadTextLines(FileNameText, message.Body.Lines());
        if (!message.Body.empty()) return;
        term::ErrorLines error;
        term::Lf();
        NewLineAfterLf();
        WriteHighlighted(FileNameText);
        term::Write(" is not available, or is empty.");
        // Why not, when it did not even open (a file that is there but
        // holds no line opens).
        if (TryOpenFile(FileNameText) != 0 && LastOpenFailure() != ENOENT)
            term::Write(" (" + platform::SystemWords(LastOpenFailure()) + ")");
        // Wipes what a longer message from an earlier try left on this row.
        term::ClrEol();
        NewLineAfterLf();
        term::WriteLn("Please enter a file name again, or clear the input line");
        term::Write("and press ENTER if you decide not to read a file in.");
        term::Bell();
        term::WriteLn();
    }
}

void TransferDialog() {
    term::ClrScr();
    WriteTitle(" Transferring a file to " + addressing::AddressText + " ");
    NewLineAfterLf();
    term::WriteLn("Enter the name of the file to be transferred to " + addressing::AddressText + " with your message.");
    TransferName = StartingFileName();
    for (;;) {
        term::GotoXY(1, 5);
        int code = AskFileName(TransferName);
        // The blank test is needed beside the code: TryOpenFile answers 6 for a blank name, which
        // would otherwise be reported as an error.
        if (frame::IsBlank(TransferName) || code == 0) return;
        term::ErrorLines error;
        WriteHighlighted(TransferName);
        // LastOpenFailure still belongs to this name, as the next TryOpenFile resets it.
        term::Write(" " + OpenFailureWords(code, LastOpenFailure()));
        term::ClrEol();
        NewLineAfterLf();
        term::WriteLn("Please enter another file name, or clear the input line");
        term::Write("and press ENTER if you decide not to transfer a file.");
        term::Bell();
    }
}

} // namespace delivery
