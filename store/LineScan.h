#pragma once
// The lines of a mailbox's data, found in one pass: the line feeds of each
// 64 bytes are taken at once as a mask of bits, so that finding the end of
// a short line costs no search and no guess of where the search stops.

#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {

class LineScan {
public:
    // Cleaned: a Ctrl-Z can stand in the data only before a line end (the
    // reader's cleaned copy leaves them there), and only then are they
    // trimmed. Otherwise the scan tells when it meets one.
    LineScan() = default;
    LineScan(std::string_view data, bool cleaned) : data_(data.data()), size_(data.size()), ctrlZ_(cleaned) {}

    bool AtEnd() const { return pos_ >= size_; }
    size_t Pos() const { return pos_; }
    // Goes on from Pos, which is not before the place reached.
    void Seek(size_t pos) {
        pos_ = pos;
        if (pos >= window_ + Window) {
            window_ = pos & ~(Window - 1);
            mask_ = MaskAt(window_);
        }
        mask_ &= ~uint64_t{0} << (pos - window_);
    }
    // The next line as ReadLine reads it: without its line end (LF, or
    // CR LF, or a lone CR at the data's end) and the Ctrl-Z bytes before
    // that; empty at the end of the data. Inlined at every call, as it is
    // called for every line: the call would cost a good part of the line.
    [[gnu::always_inline]] std::string_view Next() {
        if (pos_ >= size_) {
            exact_ = false;
            return {};
        }
        const char* start = data_ + pos_;
        const char* end;
        while (mask_ == 0 && window_ + Window < size_) {
            window_ += Window;
            mask_ = MaskAt(window_);
        }
        const bool lineFeed = mask_ != 0;
        if (lineFeed) {
            end = data_ + window_ + static_cast<size_t>(__builtin_ctzll(mask_));
            mask_ &= mask_ - 1;
            pos_ = static_cast<size_t>(end - data_) + 1;
        } else {
            end = data_ + size_;
            pos_ = size_;
        }
        const bool cr = end > start && end[-1] == '\r';
        // A CR just before the data's end is a cut CR LF: read alike, but
        // not written alike.
        exact_ = lineFeed && cr;
        end -= cr;
        if (ctrlZ_ && end > start && end[-1] == '\x1a') {
            exact_ = false;
            while (end > start && end[-1] == '\x1a') --end;
        }
        return {start, static_cast<size_t>(end - start)};
    }
    // Whether the line just read stood as the writer writes a line: ended
    // by CR LF, with nothing trimmed before it.
    bool Exact() const { return exact_; }
    // Whether a Ctrl-Z stood in the bytes scanned so far (every byte of the
    // lines read, and some of those around them).
    bool MetCtrlZ() const { return metCtrlZ_; }

private:
    static constexpr size_t Window = 64;

    // Bit i set when the byte at Offset + i is a line feed. The same look
    // at the bytes finds a Ctrl-Z, so that the data is not searched for
    // one beforehand.
    uint64_t MaskAt(size_t offset) {
        const char* p = data_ + offset;
        const size_t n = size_ - offset < Window ? size_ - offset : Window;
        uint64_t mask = 0;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i lineFeeds = _mm_set1_epi8('\n');
        const __m128i ends = _mm_set1_epi8('\x1a');
        __m128i metEnd = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeeds))))
                    << i;
            metEnd = _mm_or_si128(metEnd, _mm_cmpeq_epi8(bytes, ends));
        }
        metCtrlZ_ |= _mm_movemask_epi8(metEnd) != 0;
#endif
        for (; i < n; ++i) {
            mask |= static_cast<uint64_t>(p[i] == '\n') << i;
            metCtrlZ_ |= p[i] == '\x1a';
        }
        return mask;
    }

    const char* data_ = nullptr;
    size_t size_ = 0;
    bool ctrlZ_ = false;
    size_t pos_ = 0;
    size_t window_ = -Window;   // none yet: the first Seek takes one
    uint64_t mask_ = 0;         // line feeds of the window at Pos and after
    bool exact_ = false;
    bool metCtrlZ_ = false;
};

} // namespace store
