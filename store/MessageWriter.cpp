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
size_t AppendHeader(std::string& f, const Message& message) {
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
    return out.Count();
}

template <bool Clean>
size_t AppendBody(std::string& f, const Message& message) {
    Lines<Clean> out(f);
    message.Body.ForEachLine([&](std::string_view text) {
        // Only a line of exactly one form feed ends a message: a body line
        // like that would cut the message in two.
        if (text.size() == 1 && text[0] == EndLineChar)
            out.Line("\f ");
        else
            out.Line(text);
    });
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

// Appends the lines as they are, and again, cleaned, when a check finds a
// byte in them that would split a line or end the data.
template <size_t (*Append)(std::string&, const Message&), size_t (*AppendClean)(std::string&, const Message&)>
void AppendChecked(std::string& f, const Message& message) {
    size_t start = f.size();
    size_t lines = Append(f, message);
    std::string_view written = std::string_view(f).substr(start);
    if (written.find(EndOfData) == std::string_view::npos && LineFeeds(written) == lines) return;
    f.resize(start);
    AppendClean(f, message);
}

// The message up to the lines it keeps from a load, which are returned; or
// the whole message, returning nothing.
std::string_view AppendUpToKeptLines(std::string& f, const Message& message) {
    AppendChecked<AppendHeader<false>, AppendHeader<true>>(f, message);
    // Lines still as a load read them hold neither byte, and when exact they
    // are already in their written form.
    if (std::string_view exact = message.Body.ExactBytes(); !exact.empty()) return exact;
    AppendChecked<AppendBody<false>, AppendBody<true>>(f, message);
    f.append(EndLineText);
    return {};
}

void AppendMessage(std::string& f, const Message& message) {
    if (std::string_view kept = AppendUpToKeptLines(f, message); !kept.empty()) f.append(kept).append(EndLineText);
}

} // namespace

std::string_view WriteMessageUpToKeptLines(std::string& f) { return AppendUpToKeptLines(f, *CurrentMessage); }

std::string FormatMessage(const Message& message) {
    std::string f;
    AppendMessage(f, message);
    return f;
}

void WriteMessage(std::string& f) { AppendMessage(f, *CurrentMessage); }

} // namespace store
