// The stored form of one message, line by line.

#include "frame/Program.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace store {
namespace {

// Ends the line that starts at Start in F. A line feed or a Ctrl-Z inside
// a field would split the line or end every reader's data there, losing all
// the messages after it; they are written as spaces. Nothing the reader
// produces holds either.
void EndLine(std::string& f, size_t start) {
    std::string_view line = std::string_view(f).substr(start);
    if (line.find('\n') != std::string_view::npos || line.find(EndOfData) != std::string_view::npos)
        for (size_t i = start; i < f.size(); ++i)
            if (f[i] == '\n' || f[i] == EndOfData) f[i] = ' ';
    f += "\r\n";
}

void AppendLine(std::string& f, std::string_view text) {
    size_t start = f.size();
    f.append(text);
    EndLine(f, start);
}

void AppendMessage(std::string& f, const Message& message) {
    size_t start = f.size();
    f.append(message.From);
    if (!message.Recipients.empty()) {
        f += ' ';
        f.append(message.Recipients);
    }
    EndLine(f, start);
    AppendLine(f, message.DateStamp);
    AppendLine(f, message.CopiedBy);
    start = f.size();
    for (char c = 'A'; c <= 'Z'; ++c)
        if (message.Flags.Has(c)) f += c;
    f += 'V';
    f.append(frame::VersionText);
    EndLine(f, start);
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
