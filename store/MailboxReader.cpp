#include "store/MailboxReader.h"

#include <algorithm>
#include <cstring>

namespace store {

std::string_view ReadLine(std::string_view data, size_t& pos) {
    if (pos >= data.size()) return {};
    size_t start = pos;
    const void* found = std::memchr(data.data() + start, '\n', data.size() - start);
    size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - data.data()) : data.size();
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

void SetHeader(Message& m, const MessageView& view) {
    m.From = view.From;
    m.Recipients = view.Recipients;
    m.DateStamp = view.DateStamp;
    m.CopiedBy = view.CopiedBy;
    m.Flags = view.Flags;
    m.Subject = view.Subject;
    m.TransferField = view.TransferField;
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
        fraction = text.substr(start, i - start);
    }
    // Fraction digits compare as text: "39" < "4" <= "4" < "40" < "5".
    return whole > 3 || (whole == 3 && fraction >= "4");
}

} // namespace

FlagsLine ReadFlagsLine(std::string_view line) {
    // The letters A, I, L, P, R, T and U, as bits from A.
    constexpr uint32_t Accepted = 1u << 0 | 1u << 8 | 1u << 11 | 1u << 15 | 1u << 17 | 1u << 19 | 1u << 20;
    FlagsLine read;
    size_t lastV = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned letter = static_cast<unsigned char>(line[i]) - 'A';
        if (letter == 'V' - 'A') lastV = i;
        else if (letter < 26 && (Accepted >> letter & 1)) read.Flags.Add(line[i]);
    }
    read.Subject = lastV != std::string_view::npos && VersionAtLeast34(line.substr(lastV + 1));
    return read;
}

MailboxReader::MailboxReader(std::string_view data) : data_(data.substr(0, EndOfText(data))) {
    // A Ctrl-Z before the end of text (a DOS tool's end, with mail appended
    // behind it since; an editor's slip) must not hide what follows it.
    if (data_.find(EndOfData) == std::string_view::npos) return;
    cleaned_ = WithoutInnerEnds(data_);
    data_ = cleaned_;
}

namespace {

// The lines of the data from a place on, as ReadLine reads them, each
// found by one search for its line feed; and whether the line just read
// stood exactly as the writer writes a line: ended by CR LF, with no
// Ctrl-Z before it (only a cleaned copy can hold one).
class LineScan {
public:
    LineScan(std::string_view data, size_t pos, bool ctrlZ)
        : data_(data.data()), size_(data.size()), pos_(pos), ctrlZ_(ctrlZ) {}
    bool AtEnd() const { return pos_ >= size_; }
    size_t Pos() const { return pos_; }
    bool Exact() const { return exact_; }
    std::string_view Next() {
        if (pos_ >= size_) {
            exact_ = false;
            return {};
        }
        const char* start = data_ + pos_;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', size_ - pos_));
        const bool lineFeed = end != nullptr;
        if (lineFeed) {
            pos_ = static_cast<size_t>(end - data_) + 1;
        } else {
            end = data_ + size_;
            pos_ = size_;
        }
        // A CR just before the data's end is a cut CR LF: read alike, but
        // not written alike.
        exact_ = lineFeed && end > start && end[-1] == '\r';
        if (end > start && end[-1] == '\r') --end;
        if (ctrlZ_ && end > start && end[-1] == EndOfData) {
            exact_ = false;
            while (end > start && end[-1] == EndOfData) --end;
        }
        return {start, static_cast<size_t>(end - start)};
    }

private:
    const char* data_;
    size_t size_;
    size_t pos_;
    bool ctrlZ_;
    bool exact_ = false;
};

std::string_view Cut(std::string_view text, size_t width) { return text.size() > width ? text.substr(0, width) : text; }

} // namespace

bool MailboxReader::Next(MessageView& view, Message* message) {
    const char* data = data_.data();
    while (pos_ < data_.size() && static_cast<unsigned char>(data[pos_]) <= 32) ++pos_;
    if (pos_ >= data_.size()) return false;
    view = {};
    view.Begin = pos_;
    LineScan lines(data_, pos_, !cleaned_.empty());

    std::string_view sender = Cut(lines.Next(), SenderLineWidth);
    // The first character is never a space (blanks were skipped), so any
    // space found splits the line.
    size_t space = sender.find(' ');
    view.From = Cut(sender.substr(0, space), FromWidth);
    if (space != std::string_view::npos) view.Recipients = Cut(sender.substr(space + 1), RecipientsWidth);

    view.DateStamp = Cut(lines.Next(), DateStampWidth);
    view.CopiedBy = Cut(lines.Next(), CopiedByWidth);
    FlagsLine flags = ReadFlagsLine(lines.Next());
    view.Flags = flags.Flags;
    if (flags.Subject) view.Subject = Cut(lines.Next(), SubjectWidth);
    if (view.Flags.Has('T')) view.TransferField = Cut(lines.Next(), TransferFieldWidth);

    if (message) {
        *message = {};
        SetHeader(*message, view);
    }
    const size_t bodyBegin = lines.Pos();
    size_t bodyEnd = bodyBegin;
    while (!lines.AtEnd()) {
        std::string_view line = lines.Next();
        if (line.size() == 1 && line[0] == EndLineChar) {
            view.Complete = true;
            break;
        }
        // Written back, a line gets CR LF and loses what is beyond its width.
        view.BodyExact &= lines.Exact() && line.size() <= LineWidth;
        bodyEnd = lines.Pos();
    }
    view.Body = data_.substr(bodyBegin, bodyEnd - bodyBegin);
    view.End = pos_ = lines.Pos();

    IdentityHasher identity(view.From, view.DateStamp, view.Subject);
    // An exact body is already the stream of its lines, each with CR LF.
    if (view.BodyExact)
        identity.Body(view.Body);
    else
        ForEachBodyLine(view.Body, [&](std::string_view line) { identity.BodyLine(line); });
    view.Identity = identity.Finish();
    // Lines in a cleaned copy end with the reader.
    if (message) message->Body = cleaned_.empty() ? MessageBody::Stored(view.Body, view.BodyExact) : OwnLines(view.Body);
    return true;
}

Message ToMessage(const MessageView& view) {
    Message m;
    SetHeader(m, view);
    m.Body = OwnLines(view.Body);
    return m;
}

std::vector<Message> ParseMailbox(std::string_view data) {
    std::vector<Message> messages;
    MailboxReader reader(data);
    MessageView view;
    while (reader.Next(view)) messages.push_back(ToMessage(view));
    return messages;
}

} // namespace store
