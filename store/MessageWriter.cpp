// The stored form of one message, line by line.

#include <cstdint>
#include <cstring>
#include <optional>

#include "frame/Program.h"
#include "store/BlockOutput.h"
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

// The flags line as written: its letters, this program's version and the
// line end, made without the heap.
class FlagsLine {
public:
    explicit FlagsLine(MessageFlags flags) {
        size_ = flags.LettersTo(text_);
        text_[size_++] = 'V';
        for (char c : frame::VersionText) text_[size_++] = c;
        text_[size_++] = '\r';
        text_[size_++] = '\n';
    }
    std::string_view Text() const { return {text_, size_}; }
    std::string_view WithoutLineEnd() const { return {text_, size_ - 2}; }

private:
    char text_[26 + 1 + frame::VersionText.size() + 2];
    size_t size_ = 0;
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
    out.Line(FlagsLine(message.Flags).WithoutLineEnd());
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

// The message up to the lines it keeps from a load, which are returned
// with the end line after them; or the whole message, returning nothing.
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
    if (std::string_view kept = AppendUpToKeptLines(f, message); !kept.empty()) f.append(kept);
}

// A loaded message whose lines still stand where its load read them, each
// just as the writer writes it: the sender, date and copied-by lines (Head),
// and the subject and transfer lines with the body and end line (Tail).
// The flags line between them (Flags, as it stands) is made anew unless it
// stands just as made: its letters may have changed, and its version is
// this program's.
struct StandingLines {
    std::string_view Head, Flags, Tail;
};

// Addresses compared as numbers: nothing says yet that they are of one
// buffer, or that At plus Gap is still inside it.
uintptr_t Address(const char* at) { return reinterpret_cast<uintptr_t>(at); }
bool StartsAt(const char* text, const char* at, size_t gap) { return Address(text) == Address(at) + gap; }
bool LineEndAt(const char* at) { return at[0] == '\r' && at[1] == '\n'; }

std::optional<StandingLines> StandingLinesOf(const Message& m) {
    const std::string_view tail = m.Body.ExactBytes();
    if (tail.empty()) return std::nullopt;
    for (const FieldText* field : {&m.From, &m.Recipients, &m.DateStamp, &m.CopiedBy, &m.Subject, &m.TransferField})
        if (!field->IsKept()) return std::nullopt;
    if (!m.From.data()) return std::nullopt;
    // The fields of one load's record are views of one buffer: once the next
    // field starts where this line's end would end, its line end's bytes
    // lie between the two, and are read only then.
    const char* end = m.From.data() + m.From.size();
    auto next = [&end](const FieldText& field, size_t gap) {
        if (!StartsAt(field.data(), end, gap)) return false;
        end = field.data() + field.size();
        return true;
    };
    if (!m.Recipients.empty()) {
        const char* space = end;
        if (!next(m.Recipients, 1) || *space != ' ') return std::nullopt;
    }
    for (const FieldText* field : {&m.DateStamp, &m.CopiedBy}) {
        const char* lineEnd = end;
        if (!next(*field, 2) || !LineEndAt(lineEnd)) return std::nullopt;
    }
    // The flags line lies between the copied-by and subject lines.
    if (!m.Subject.data() || Address(m.Subject.data()) < Address(end) + 2 || !LineEndAt(end)) return std::nullopt;
    const std::string_view head(m.From.data(), static_cast<size_t>(end + 2 - m.From.data()));
    const std::string_view flags(end + 2, static_cast<size_t>(m.Subject.data() - (end + 2)));
    end = m.Subject.data() + m.Subject.size();
    if (m.Flags.Has('T')) {
        const char* lineEnd = end;
        if (!next(m.TransferField, 2) || !LineEndAt(lineEnd)) return std::nullopt;
    }
    if (!StartsAt(tail.data(), end, 2) || !LineEndAt(end)) return std::nullopt;
    const char* tailEnd = tail.data() + tail.size();
    return StandingLines{head, flags,
                         std::string_view(m.Subject.data(), static_cast<size_t>(tailEnd - m.Subject.data()))};
}

} // namespace

std::string FormatMessage(const Message& message) {
    std::string f;
    AppendMessage(f, message);
    return f;
}

void WriteMessage(std::string& f) { AppendMessage(f, *CurrentMessage); }

void WriteMessage(BlockOutput& out) {
    const Message& message = *CurrentMessage;
    if (std::optional<StandingLines> standing = StandingLinesOf(message)) {
        FlagsLine line(message.Flags);
        out.Kept(standing->Head);
        // A flags line that stands as written already is kept too: the whole
        // message is then written from where it stands.
        if (line.Text() == standing->Flags)
            out.Kept(standing->Flags);
        else
            out.Text().append(line.Text());
        out.Kept(standing->Tail);
    } else if (std::string_view kept = AppendUpToKeptLines(out.Text(), message); !kept.empty()) {
        out.Kept(kept);
    }
}

} // namespace store
