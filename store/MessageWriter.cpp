// The stored form of one message, line by line.

#include <cstring>

#include "frame/Program.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace store {
namespace {

// A line feed or a Ctrl-Z inside a field would split the line or end every
// reader's data there, losing all the messages after it; such bytes are
// written as spaces. Nothing the reader produces holds either, so a message
// is first written as it is and only written again, cleaned, when a check
// of the whole finds one.
template <bool Clean>
class Lines {
public:
    explicit Lines(std::string& f) : f_(f) {}
    void Begin() { start_ = f_.size(); }
    void End() {
        if constexpr (Clean)
            for (size_t i = start_; i < f_.size(); ++i)
                if (f_[i] == '\n' || f_[i] == EndOfData) f_[i] = ' ';
        f_ += "\r\n";
        ++count_;
    }
    void Line(std::string_view text) {
        Begin();
        f_.append(text);
        End();
    }
    std::string& Out() { return f_; }
    size_t Count() const { return count_; }

private:
    std::string& f_;
    size_t start_ = 0;
    size_t count_ = 0;
};

template <bool Clean>
size_t AppendLines(std::string& f, const Message& message) {
    Lines<Clean> out(f);
    out.Begin();
    f.append(message.From);
    if (!message.Recipients.empty()) {
        f += ' ';
        f.append(message.Recipients);
    }
    out.End();
    out.Line(message.DateStamp);
    out.Line(message.CopiedBy);
    out.Begin();
    for (char c = 'A'; c <= 'Z'; ++c)
        if (message.Flags.Has(c)) f += c;
    f += 'V';
    f.append(frame::VersionText);
    out.End();
    out.Line(message.Subject);
    if (message.Flags.Has('T')) out.Line(message.TransferField);
    for (const MessageLine& line : message.Body) {
        // Only a line of exactly one form feed ends a message: a body line
        // like that would cut the message in two.
        if (line.Text.size() == 1 && line.Text[0] == EndLineChar)
            out.Line("\f ");
        else
            out.Line(line.Text);
    }
    out.Line(std::string_view(&EndLineChar, 1));
    return out.Count();
}

// The line feeds of Text, counted through memchr: much faster than a byte
// loop over a whole mailbox.
size_t LineFeeds(std::string_view text) {
    size_t count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
        ++count;
        ++p;
    }
    return count;
}

void AppendMessage(std::string& f, const Message& message) {
    size_t start = f.size();
    size_t lines = AppendLines<false>(f, message);
    std::string_view written = std::string_view(f).substr(start);
    if (written.find(EndOfData) == std::string_view::npos && LineFeeds(written) == lines) return;
    f.resize(start);
    AppendLines<true>(f, message);
}

} // namespace

std::string FormatMessage(const Message& message) {
    std::string f;
    AppendMessage(f, message);
    return f;
}

void WriteMessage(std::string& f) { AppendMessage(f, *CurrentMessage); }

} // namespace store
