#include "store/MailboxReader.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {
namespace {

// The first line feed from P on, before End, or null. Lines are short: a
// call of memchr for each costs more than looking at 16 bytes at a time
// in place.
const char* LineFeed(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeeds)))
            return p + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    return static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
}

} // namespace

std::string_view ReadLine(std::string_view data, size_t& pos) {
    if (pos >= data.size()) return {};
    size_t start = pos;
    const char* found = LineFeed(data.data() + start, data.data() + data.size());
    size_t end = found ? static_cast<size_t>(found - data.data()) : data.size();
    pos = found ? end + 1 : data.size();
    if (end > start && data[end - 1] == '\r') --end;
    while (end > start && data[end - 1] == EndOfData) --end;
    return data.substr(start, end - start);
}

size_t EndOfText(std::string_view data) {
    size_t fill = data.size();
    while (fill > 0 && std::string_view(" \t\r\n\x1a").find(data[fill - 1]) != std::string_view::npos) --fill;
    size_t z = data.find(EndOfData, fill);
    return z == std::string_view::npos ? data.size() : z;
}

namespace {

// Kept: the fields stay views of the data the view is of.
void SetHeader(Message& m, const MessageView& view, bool kept) {
    auto field = [kept](std::string_view text) { return kept ? FieldText::Kept(text) : FieldText(text); };
    m.From = field(view.From);
    m.Recipients = field(view.Recipients);
    m.DateStamp = field(view.DateStamp);
    m.CopiedBy = field(view.CopiedBy);
    m.Flags = view.Flags;
    m.Subject = field(view.Subject);
    m.TransferField = field(view.TransferField);
}

// A Ctrl-Z run that a line end follows is left for ReadLine to drop; one
// inside a line becomes a space, as the writer writes it, so that what is
// read is what a rewrite writes and a message keeps its identity.
std::string WithoutInnerEnds(std::string_view data) {
    std::string copy(data);
    for (size_t i = copy.find(EndOfData); i != std::string::npos; i = copy.find(EndOfData, i)) {
        size_t j = i;
        while (j < copy.size() && copy[j] == EndOfData) ++j;
        const bool lineEnd = j == copy.size() || copy[j] == '\n' ||
                             (copy[j] == '\r' && (j + 1 == copy.size() || copy[j + 1] == '\n'));
        if (!lineEnd) std::fill(copy.begin() + static_cast<long>(i), copy.begin() + static_cast<long>(j), ' ');
        i = j;
    }
    return copy;
}

MessageBody OwnLines(std::string_view body) {
    LineList lines;
    ForEachBodyLine(body, [&](std::string_view line) { lines.push_back({std::string(line)}); });
    return MessageBody(std::move(lines));
}

inline std::string_view Cut(std::string_view text, size_t width) {
    return text.size() > width ? text.substr(0, width) : text;
}

// The body as it stands in Data; exact only when the end line as written
// follows it there too.
MessageBody StoredBody(const MessageView& view, std::string_view data) {
    const size_t end = static_cast<size_t>(view.Body.data() + view.Body.size() - data.data());
    const bool endExact = view.Complete && data.substr(end, EndLineText.size()) == EndLineText;
    return MessageBody::Stored(view.Body, view.BodyExact && endExact);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A version number is compared as whole part and fraction digits, so that
// no text, however long, can overflow it.
bool VersionAtLeast34(std::string_view text) {
    size_t i = 0;
    long whole = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (whole < 1000) whole = whole * 10 + (text[i] - '0');
        ++i;
    }
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        size_t start = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        // "3." leaves this empty, which sorts below "4" and so counts as older than 3.4; so does
        // "3.10".
        fraction = text.substr(start, i - start);
    }
    // Fraction digits compare as text: "39" < "4" <= "4" < "40" < "5".
    return whole > 3 || (whole == 3 && fraction >= "4");
}

} // namespace

FlagsReading ReadFlagsLine(std::string_view line) {
    // The letters A, I, L, P, R, T and U, as bits from A.
    constexpr uint32_t Accepted = 1u << 0 | 1u << 8 | 1u << 11 | 1u << 15 | 1u << 17 | 1u << 19 | 1u << 20;
    FlagsReading read;
    size_t lastV = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned letter = static_cast<unsigned char>(line[i]) - 'A';
        if (letter == 'V' - 'A') lastV = i;
        else if (letter < 26 && (Accepted >> letter & 1)) read.Flags.Add(line[i]);
    }
    read.Subject = lastV != std::string_view::npos && VersionAtLeast34(line.substr(lastV + 1));
    return read;
}

MailboxReader::MailboxReader(std::string_view data)
    : data_(data.substr(0, EndOfText(data))), lines_(data_, false) {}

void MailboxReader::Clean(size_t from) {
    cleaned_ = WithoutInnerEnds(data_);
    data_ = cleaned_;
    lines_ = LineScan(data_, true);
    lines_.Seek(from);
}

bool MailboxReader::Next(MessageView& view, Message* message) {
    const char* data = data_.data();
    size_t pos = lines_.Pos();
    while (pos < data_.size() && static_cast<unsigned char>(data[pos]) <= 32) ++pos;
    if (pos >= data_.size()) return false;
    lines_.Seek(pos);
    // Field by field: clearing the whole view is a slow block store.
    view.Begin = pos;
    view.Recipients = view.Subject = view.TransferField = {};
    view.BodyExact = true;
    view.Complete = false;

    std::string_view sender = Cut(lines_.Next(), SenderLineWidth);
    // The first character is never a space (blanks were skipped), so any
    // space found splits the line. It stands near the start: looked for in
    // place rather than by a call of memchr.
    size_t space = 0;
    while (space < sender.size() && sender[space] != ' ') ++space;
    if (space == sender.size()) space = std::string_view::npos;
    view.From = Cut(sender.substr(0, space), FromWidth);
    if (space != std::string_view::npos) view.Recipients = Cut(sender.substr(space + 1), RecipientsWidth);

    view.DateStamp = Cut(lines_.Next(), DateStampWidth);
    view.CopiedBy = Cut(lines_.Next(), CopiedByWidth);
    FlagsReading flags = ReadFlagsLine(lines_.Next());
    view.Flags = flags.Flags;
    if (flags.Subject) view.Subject = Cut(lines_.Next(), SubjectWidth);
    if (view.Flags.Has('T')) view.TransferField = Cut(lines_.Next(), TransferFieldWidth);

    const size_t bodyBegin = lines_.Pos();
    size_t bodyEnd = bodyBegin;
    while (!lines_.AtEnd()) {
        std::string_view line = lines_.Next();
        if (line.size() == 1 && line[0] == EndLineChar) {
            view.Complete = true;
            break;
        }
        // Written back, a line gets CR LF and loses what is beyond its width.
        view.BodyExact &= lines_.Exact() && line.size() <= LineWidth;
        bodyEnd = lines_.Pos();
    }
    // A Ctrl-Z before the end of text (a DOS tool's end, with mail appended
    // behind it since; an editor's slip) must not hide what follows it: from
    // the first message that holds one on, the data is read in a cleaned
    // copy. The messages before it are the same in both.
    if (lines_.MetCtrlZ() && cleaned_.empty()) {
        Clean(view.Begin);
        return Next(view, message);
    }
    view.Body = data_.substr(bodyBegin, bodyEnd - bodyBegin);
    view.End = lines_.Pos();

    IdentityHasher identity(view.From, view.DateStamp, view.Subject);
    // An exact body is already the stream of its lines, each with CR LF.
    if (view.BodyExact)
        identity.Body(view.Body);
    else
        ForEachBodyLine(view.Body, [&](std::string_view line) { identity.BodyLine(line); });
    view.Identity = identity.Finish();
    if (message) ToMessage(view, *this, *message);
    return true;
}

Message ToMessage(const MessageView& view) {
    Message m;
    SetHeader(m, view, false);
    m.Body = OwnLines(view.Body);
    return m;
}

void ToMessage(const MessageView& view, const MailboxReader& reader, Message& into) {
    // A cleaned copy ends with the reader: nothing may stay a view of it.
    const bool kept = !reader.Cleaned();
    SetHeader(into, view, kept);
    into.Body = kept ? StoredBody(view, reader.Data()) : OwnLines(view.Body);
}

std::vector<Message> ParseMailbox(std::string_view data) {
    std::vector<Message> messages;
    MailboxReader reader(data);
    MessageView view;
    while (reader.Next(view)) messages.push_back(ToMessage(view));
    return messages;
}

} // namespace store
