// The stored form of one message, line by line.

#include "frame/Program.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace store {
namespace {

// A line feed or a Ctrl-Z inside a field would split the line or end every
// reader's data there, losing all the messages after it; they are written
// as spaces. Nothing the reader produces holds either.
void AppendLine(std::string& f, std::string_view text) {
    size_t at;
    while ((at = text.find_first_of("\n\x1a")) != std::string_view::npos) {
        f.append(text.substr(0, at));
        f += ' ';
        text.remove_prefix(at + 1);
    }
    f.append(text);
    f += "\r\n";
}

void AppendMessage(std::string& f, const Message& message) {
    if (message.Recipients.empty())
        AppendLine(f, message.From);
    else
        AppendLine(f, message.From + ' ' + message.Recipients);
    AppendLine(f, message.DateStamp);
    AppendLine(f, message.CopiedBy);
    AppendLine(f, message.Flags.Letters() + 'V' + std::string(frame::VersionText));
    AppendLine(f, message.Subject);
    if (message.Flags.Has('T')) AppendLine(f, message.TransferField);
    for (const MessageLine& line : message.Body) {
        // Only a line of exactly one form feed ends a message: a body line
        // like that would cut the message in two.
        if (line.Text.size() == 1 && line.Text[0] == EndLineChar)
            AppendLine(f, "\f ");
        else
            AppendLine(f, line.Text);
    }
    AppendLine(f, std::string_view(&EndLineChar, 1));
}

} // namespace

std::string FormatMessage(const Message& message) {
    std::string f;
    AppendMessage(f, message);
    return f;
}

void WriteMessage(std::string& f) { AppendMessage(f, *CurrentMessage); }

} // namespace store
