#include <algorithm>
#include <cerrno>

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "platform/Errors.h"
#include "platform/TermIo.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace delivery {
namespace {

std::string Lines(int count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

// Sent all the same, but a script's user must learn that the message is
// not the whole file.
void ReportLimits(const std::string& file, const TextLimits& limits, int linesSent) {
    const std::string name = file == "-" ? "standard input" : file;
    if (term::WhereX() > 1) term::WriteLn();
    term::ErrorLines error;
    // Past a bound the count is only where counting stopped.
    const bool more = limits.CountStopped || limits.ReadStopped;
    const std::string leftOut = (more ? "more than " : "") + Lines(limits.LinesLeftOut) + " left out.";
    if (limits.LinesLeftOut > 0 && limits.EndedAtCtrlZ)
        term::WriteLn("Only " + (linesSent == 1 ? "the first line of " + name + " was" :
                                                  "the first " + Lines(linesSent) + " of " + name + " were") +
                      " sent (a Ctrl-Z ends the text there): " + leftOut);
    else if (limits.LinesLeftOut > 0)
        term::WriteLn("Only the first " + std::to_string(console::MaxBodyLines) + " lines of " + name +
                      " were sent (a message holds at most " + std::to_string(console::MaxBodyLines) +
                      "): " + leftOut);
    if (limits.ReadStopped)
        term::WriteLn(name + " was read only as far as its first " + std::to_string(MaxTextRead >> 20) +
                      " MB; the rest was left out.");
    if (limits.LinesCut > 0)
        term::WriteLn(Lines(limits.LinesCut) + " of " + name + (limits.LinesCut == 1 ? " was" : " were") +
                      " cut to 79 characters (a message line holds at most 79).");
}

std::string ListsNotReadText() {
    const auto& lists = addressing::ListsNotRead;
    std::string text = lists.size() == 1 ? "the distribution list" : "the distribution lists";
    for (const std::string& name : lists) text += " " + name;
    return text + " could not be read";
}

// What code 4 says: the words are true of a file that is missing or holds
// no line; of one that is there but cannot be read (a directory, a file
// this user may not read), the cause is said instead.
std::string NoTextCause(const std::string& file) {
    if (file != "-") {
        TryOpenFile(file);
        const int err = LastOpenFailure();
        if (err != 0 && err != ENOENT && err != ENOTDIR)
            return " cannot be read (" + platform::SystemWords(err) + ")";
    }
    return " does not exist, or is empty";
}

} // namespace

int CommandLineSendMessage() {
    if (!addressing::PromptAddressees()) {
        // Addressees there were, in lists that could not be read: the
        // message reached none of them, and a script may send it again.
        if (!addressing::ListsNotRead.empty())
            frame::FatalError(frame::ExitNotAllServed, "The message reached nobody: " + ListsNotReadText() + ".");
        frame::FatalError(5, "Addressees cannot be found");
    }
    // Names left out of a full table, or in a list not read, did not get the
    // message either.
    const bool someUnknown = addressing::UnknownAddressee || !addressing::DroppedAddressees.empty() ||
                             !addressing::ListsNotRead.empty();
    store::NewMessage();
    TransferName.clear();
    const std::string file = frame::ParamStr(frame::FirstArg);
    TextLimits limits;
    try {
        if (file == "-") ReadStandardInputLines(store::Current().Body.Lines(), &limits);
        else ReadTextLines(file, store::Current().Body.Lines(), &limits);
    } catch (const platform::Hangup&) {
        // Ended while the text was awaited: nobody got it, and the run ends
        // at the rewrite, which keeps the sender's mailbox as it was.
        store::DeleteCurrentMessage();
        frame::CommandLineSend = false;
        term::ErrorLines error;
        term::WriteLn("The run was ended before the text was read to its end; nothing was sent.");
        return std::max(addressing::AddresseeCount, 1);
    }
    if (store::Current().Body.empty()) frame::FatalError(4, file + NoTextCause(file));
    const int linesSent = static_cast<int>(store::Current().Body.size());
    store::StampMessage();
    const int unserved = DeliverMessage();
    frame::CommandLineSend = false;
    if (limits.LinesLeftOut > 0 || limits.LinesCut > 0 || limits.ReadStopped) ReportLimits(file, limits, linesSent);
    // An unknown word is an addressee who did not get the message: the exit
    // code must tell a script so.
    return unserved + (someUnknown ? 1 : 0);
}

} // namespace delivery
