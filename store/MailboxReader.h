#pragma once
// The tolerant reader of the mailbox form, over a byte buffer. It never
// reads past the buffer's end, whatever the buffer holds; loading, the
// rewrite's change detection and the fuzz target share it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/LineScan.h"
#include "store/Lines.h"
#include "store/Message.h"
#include "store/MessageIdentity.h"

namespace store {

// Field widths of the stored form: the rest of a longer line is skipped.
inline constexpr size_t SenderLineWidth = 80;
inline constexpr size_t FromWidth = 8;
inline constexpr size_t RecipientsWidth = 80;
inline constexpr size_t DateStampWidth = 29;
inline constexpr size_t CopiedByWidth = 8;
inline constexpr size_t SubjectWidth = 80;
inline constexpr size_t TransferFieldWidth = 25;

inline constexpr char EndLineChar = '\f';
inline constexpr std::string_view EndLineText = "\f\r\n";   // as written
inline constexpr char EndOfData = '\x1a';   // Ctrl-Z, a DOS text file's end

// Where a mailbox's data ends: at the first Ctrl-Z of the run of blanks,
// line ends and Ctrl-Z bytes that closes it (the end of text a DOS program
// leaves), else at its end. A Ctrl-Z with anything more after it ends
// nothing: the messages appended behind it are read too.
size_t EndOfText(std::string_view data);

// One message as it stands in the buffer; the texts are views into it,
// already cut to their widths.
struct MessageView {
    size_t Begin = 0;   // first byte of the sender line
    size_t End = 0;     // just after the end line (or the buffer's end)
    std::string_view From, Recipients, DateStamp, CopiedBy, Subject, TransferField;
    MessageFlags Flags;
    std::string_view Body;   // the body lines with their line ends
    bool BodyExact = true;   // each of them ends in CR LF and fits its width
    bool Complete = false;   // ended by its end line, not by the data's end
    MessageIdentity Identity;
};

// What a flags line gives: the flag letters the reader accepts, and whether
// its version (after its last "V") is 3.4 or higher, so that a subject
// line follows. No "V" is version 0.
struct FlagsReading {
    MessageFlags Flags;
    bool Subject = false;
};
FlagsReading ReadFlagsLine(std::string_view line);

// The data ends at EndOfText. Any other Ctrl-Z is read as a space inside
// a line, and as nothing at a line's end or between messages (where blanks
// are skipped anyway); the offsets stay those of the data given.
class MailboxReader {
public:
    explicit MailboxReader(std::string_view data);
    MailboxReader(const MailboxReader&) = delete;
    MailboxReader& operator=(const MailboxReader&) = delete;
    // Skips the characters of code 32 or below and reads the message that
    // follows, into Message too when one is given (as ToMessage with this
    // reader builds it); false at the end of the data.
    bool Next(MessageView& view, Message* message = nullptr);
    // The data the views read last point into: up to the end of text, and
    // once a Ctrl-Z was met before it, a copy with any Ctrl-Z inside a line
    // a space (the views read before that point into the data given, which
    // is the same there). It lives as long as the reader.
    std::string_view Data() const { return data_; }
    // Whether Data is a cleaned copy, which ends with the reader.
    bool Cleaned() const { return !cleaned_.empty(); }

private:
    // Goes on in a cleaned copy of the data, at From.
    void Clean(size_t from);

    std::string cleaned_;   // only once a Ctrl-Z was met before the end of text
    std::string_view data_;
    LineScan lines_;
};

// The record of a message as read, without the age rule; its lines are its
// own.
Message ToMessage(const MessageView& view);
// The same, built in Into (a record just made), for the ring: its fields
// and lines stay views of Reader's data, which must outlive it, unless a
// Ctrl-Z stood before the end of text: then they are its own.
void ToMessage(const MessageView& view, const MailboxReader& reader, Message& into);
// Every message of a buffer, without the age rule, with lines of their own.
std::vector<Message> ParseMailbox(std::string_view data);

} // namespace store
