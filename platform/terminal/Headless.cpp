/*
 * Turns screen events into plain text on file descriptors, and raw input bytes into PC key codes.
 * Glyphs collect in line_ until the row changes or the text grows long; Emit then moves them to
 * pending_, which holds text for one descriptor at a time until WritePending sends it. On the
 * input side NextKey draws on Next, which decodes bytes from ReadByte into a queue, with one byte
 * of lookahead to tell a lone Escape from a sequence.
 */
#include "platform/terminal/Headless.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "platform/terminal/Charset.h"
#include "platform/base/Cp437.h"
#include "platform/terminal/TermIo.h"

namespace platform {

HeadlessDisplay::~HeadlessDisplay() { Finish(); }

bool HeadlessDisplay::Utf8() {
    if (!utf8_) utf8_ = IsUtf8Codeset(LocaleCodeset());
    return *utf8_;
}

void HeadlessDisplay::Glyph(int, int, uint8_t ch, uint8_t) {
    // ASCII is itself in every character set: a run that writes nothing
    // else (a login's "dirmail ?") never loads the locale's tables.
    if (ch >= 0x20 && ch < 0x7F)
        line_ += static_cast<char>(ch);
    else if (Utf8())
        AppendUtf8(line_, Cp437ToUnicode(ch));
    else
        line_ += Cp437ToAscii(ch);
    lineOpen_ = true;
    // A very long line is handed on in pieces; lineOpen_ stays set, so its line end is still owed.
    if (line_.size() > 4096) Emit();
}

void HeadlessDisplay::RowChanged(int) {
    // The line end must be added before Emit and the error mark cleared after it, so that both
    // follow the text to the same stream.
    line_ += '\n';
    Emit();
    lineOpen_ = false;
    lineIsError_ = false;
}

void HeadlessDisplay::Emit() {
    int fd = lineIsError_ ? errorFd_ : fd_;
    if (quiet_ && !lineIsError_) {
        line_.clear();
        return;
    }
    // Kept in order across the two streams, for a reader of both at once.
    if (fd != pendingFd_) WritePending();
    // Set only after the older text is written, since WritePending sends to whatever descriptor
    // stands here.
    pendingFd_ = fd;
    pending_ += line_;
    line_.clear();
    if (pending_.size() > 4096) WritePending();
}

void HeadlessDisplay::Flush() {
    if (!line_.empty()) Emit();
    WritePending();
}

// A short write carries on from where it stopped; after a failure the rest is dropped, so pending_
// is empty afterwards either way.
void HeadlessDisplay::WritePending() {
    size_t done = 0;
    while (done < pending_.size()) {
        ssize_t n = ::write(pendingFd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // nobody reads that stream any more
        done += static_cast<size_t>(n);
    }
    pending_.clear();
}

void HeadlessDisplay::Finish() {
    // Tests lineOpen_ rather than line_, because a Flush may already have written the text without
    // its line end. A second call adds nothing.
    if (lineOpen_) RowChanged(0);
    Flush();
}

int ByteKeyDecoder::peek() {
    // -2 is kept apart from -1, so that a peeked end of input is held like a byte until taken.
    if (peeked_ == -2) peeked_ = ReadByte();
    return peeked_;
}

int ByteKeyDecoder::take() {
    int b = peek();
    peeked_ = -2;
    return b;
}

// Runs with the introducer already taken. ESC [ 5 ~ gathers "5", ends on "~" and queues 0, 73 for
// PgUp; a sequence it doesn't know is swallowed without a key.
void ByteKeyDecoder::sequence(int introducer) {
    // Parameters and the final byte of a terminal escape sequence.
    std::string params;
    int final = -1;
    for (int i = 0; i < 16; ++i) {
        int b = take();
        if (b < 0) break;
        // Must come before the final-byte test, which would take the second "[" as the end and
        // leave the letter to be read as a key.
        if (introducer == '[' && params.empty() && b == '[') {   // Linux console F1-F5
            int f = take();
            if (f >= 'A' && f <= 'E') { keys_.push_back(0); keys_.push_back(Scan::F1 + (f - 'A')); }
            return;
        }
        if (b >= 0x40 && b <= 0x7E) { final = b; break; }
        params += static_cast<char>(b);
    }
    int scan = 0;
    if (introducer == 'O' || introducer == '[') {
        switch (final) {
        case 'A': scan = Scan::Up; break;
        case 'B': scan = Scan::Down; break;
        case 'C': scan = Scan::Right; break;
        case 'D': scan = Scan::Left; break;
        case 'H': scan = Scan::Home; break;
        case 'F': scan = Scan::End; break;
        case 'P': case 'Q': case 'R': case 'S':
            scan = Scan::F1 + (final - 'P'); break;
        case '~': {
            // atoi stops at a semicolon, so "3;5" still counts as 3, Delete.
            int n = std::atoi(params.c_str());
            switch (n) {
            case 1: case 7: scan = Scan::Home; break;
            case 2: scan = Scan::Insert; break;
            case 3: scan = Scan::Delete; break;
            case 4: case 8: scan = Scan::End; break;
            case 5: scan = Scan::PgUp; break;
            case 6: scan = Scan::PgDn; break;
            case 11: case 12: case 13: case 14: case 15: scan = Scan::F1 + (n - 11); break;
            // The numbering skips 16: 15 gives 63, and 17 goes on with 64, up to 21 for 68 (F10).
            case 17: case 18: case 19: case 20: case 21: scan = 64 + (n - 17); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
    if (scan) { keys_.push_back(0); keys_.push_back(scan); }
}

void ByteKeyDecoder::utf8(int lead) {
    int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return;   // a stray continuation byte
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. C3 A9 gives 3, then 3 << 6 |
    // 0x29 = 0xE9.
    char32_t cp = static_cast<char32_t>(lead & (0x3F >> extra));
    for (int i = 0; i < extra; ++i) {
        int b = peek();
        // Only peeked at, so a byte that breaks off the character is still read as a key of its
        // own.
        if (b < 0 || (b & 0xC0) != 0x80) return;
        take();
        cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
    }
    if (auto byte = UnicodeToCp437(cp)) keys_.push_back(*byte);
}

std::optional<int> ByteKeyDecoder::Next() {
    // Loops because a sequence or character may decode to no key at all.
    while (keys_.empty()) {
        int b = take();
        if (b < 0) return std::nullopt;
        if (b == '\r' || b == '\n') keys_.push_back(13);
        else if (b == 0x7F) keys_.push_back(8);
        else if (b == 0x1B) {
            int n = peek();
            if (n == '[' || n == 'O') { take(); sequence(n); }
            else keys_.push_back(27);
        } else if (b >= 0x80) utf8(b);
        else keys_.push_back(b);
    }
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

int HeadlessKeyboard::ReadByte() {
    if (ended_) return -1;
    unsigned char b;
    for (;;) {
        ssize_t n = ::read(fd_, &b, 1);
        if (n == 1) return b;
        if (n < 0 && errno == EINTR) {
            // ended_ stays unset here: the signal ends this read, not the input itself.
            if (HangupPending()) return -1;
            continue;
        }
        ended_ = true;
        return -1;
    }
}

std::optional<int> HeadlessKeyboard::NextKey() {
    std::optional<int> key;
    if (ahead_) { key = ahead_; ahead_.reset(); }
    else key = Next();
    secondPending_ = key && *key == 0;
    return key;
}

bool HeadlessKeyboard::InputEnded() {
    // A key already held answers the question; reading again would overwrite ahead_ and lose it.
    if (secondPending_ || ahead_) return false;
    if (terminal_) return ended_;
    // Finding the end takes a real read, which may block; the key it yields waits in ahead_ for
    // NextKey.
    ahead_ = Next();
    return !ahead_;
}

} // namespace platform
