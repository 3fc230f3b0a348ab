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
        fraction = text.substr(start, i - start);
    }
    // Fraction digits compare as text: "39" < "4" <= "4" < "40" < "5".
    return whole > 3 || (whole == 3 && fraction >= "4");
}

} // namespace

bool HasSubjectLine(std::string_view flagsLine) {
    bool subject = false;
    for (size_t i = 0; i < flagsLine.size(); ++i)
        if (flagsLine[i] == 'V') subject = VersionAtLeast34(flagsLine.substr(i + 1));
    return subject;
}

MessageFlags FlagsOf(std::string_view flagsLine) {
    MessageFlags flags;
    for (char c : flagsLine)
        if (std::string_view("AILPRTU").find(c) != std::string_view::npos) flags.Add(c);
    return flags;
}

MailboxReader::MailboxReader(std::string_view data) : data_(data.substr(0, EndOfText(data))) {
    // A Ctrl-Z before the end of text (a DOS tool's end, with mail appended
    // behind it since; an editor's slip) must not hide what follows it.
    if (data_.find(EndOfData) == std::string_view::npos) return;
    cleaned_ = WithoutInnerEnds(data_);
    data_ = cleaned_;
}

bool MailboxReader::Next(MessageView& view, Message* message) {
    while (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) <= 32) ++pos_;
    if (pos_ >= data_.size()) return false;
    view = {};
    view.Begin = pos_;

    std::string_view sender = ReadLine(data_, pos_).substr(0, SenderLineWidth);
    // The first character is never a space (blanks were skipped), so any
    // space found splits the line.
    size_t space = sender.find(' ');
    view.From = sender.substr(0, std::min(space, FromWidth));
    if (space != std::string_view::npos) view.Recipients = sender.substr(space + 1, RecipientsWidth);

    view.DateStamp = ReadLine(data_, pos_).substr(0, DateStampWidth);
    view.CopiedBy = ReadLine(data_, pos_).substr(0, CopiedByWidth);
    std::string_view flagsLine = ReadLine(data_, pos_);
    view.Flags = FlagsOf(flagsLine);
    if (HasSubjectLine(flagsLine)) view.Subject = ReadLine(data_, pos_).substr(0, SubjectWidth);
    if (view.Flags.Has('T')) view.TransferField = ReadLine(data_, pos_).substr(0, TransferFieldWidth);

    IdentityHasher identity;
    identity.Field(view.From);
    identity.Field(view.DateStamp);
    identity.Field(view.Subject);
    size_t bodyBegin = pos_;
    size_t bodyEnd = pos_;
    while (pos_ < data_.size()) {
        std::string_view line = ReadLine(data_, pos_);
        if (line.size() == 1 && line[0] == EndLineChar) {
            view.Complete = true;
            break;
        }
        // Written back, a line gets CR LF and loses what is beyond its width.
        if (line.size() > LineWidth) {
            line = line.substr(0, LineWidth);
            view.BodyExact = false;
        } else if (pos_ - bodyEnd != line.size() + 2 || data_[pos_ - 1] != '\n') {
            view.BodyExact = false;
        }
        identity.Field(line);
        bodyEnd = pos_;
    }
    view.Identity = identity.Finish();
    view.Body = data_.substr(bodyBegin, bodyEnd - bodyBegin);
    view.End = pos_;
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
