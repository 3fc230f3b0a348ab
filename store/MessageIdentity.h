#pragma once
// Which stored messages are the same message: the same From, DateStamp,
// Subject and body (the transfer field is compared on its own, as it leaves
// the file with the T flag). Flags, Recipients and CopiedBy are left out,
// since they change as a run works on a message.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace store {

// A 128-bit digest of the identifying fields: two messages that differ in
// them collide with negligible likelihood. Only ever compared within a run.
struct MessageIdentity {
    uint64_t A = 0;
    uint64_t B = 0;
    auto operator<=>(const MessageIdentity&) const = default;
};

struct MessageIdentityHash {
    size_t operator()(const MessageIdentity& id) const { return static_cast<size_t>(id.A ^ (id.B << 1)); }
};

namespace words {

inline uint64_t Load(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
// The N bytes (1 to 7) at P as a word, zero above them; read in whole loads
// that overlap, never copied byte by byte through memory, which would stall
// the load that follows.
inline uint64_t Partial(const char* p, size_t n) {
    if (n >= 4) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | (static_cast<uint64_t>(high) << (8 * (n - 4)));
    }
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}
// The last N bytes (1 to 7) of a piece, which holds 8 or more when Wide.
inline uint64_t Tail(const char* p, size_t n, bool wide) {
    return wide ? Load(p + n - 8) >> (64 - 8 * n) : Partial(p, n);
}

// One word mixed into a lane.
inline uint64_t Step(uint64_t lane, uint64_t w) {
    uint64_t x = (lane ^ w) * 0x9E3779B97F4A7C15ull;
    return x ^ (x >> 31);
}
inline uint64_t Final(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x ^ (x >> 33);
}

} // namespace words

// Builds the digest: the three header fields, each preceded by its length,
// then the body as the bytes of its lines each followed by CR LF (no line
// holds a line feed, so that stream gives the lines back unambiguously),
// then the body's length. The body may be given in pieces cut anywhere: a
// body stored exactly in that form is one piece, read straight from the
// file. Four independent multiply-and-shift lanes over 8-byte words, taken
// in turn, so that the multiplications overlap; different finalisations of
// the 256-bit state give the 128-bit digest.
class IdentityHasher {
public:
    IdentityHasher(std::string_view from, std::string_view dateStamp, std::string_view subject) {
        Field(from);
        Field(dateStamp);
        Field(subject);
    }
    void Body(std::string_view bytes) {
        const char* p = bytes.data();
        size_t n = bytes.size();
        bodyBytes_ += n;
        if (pendingBytes_ != 0 && n != 0) {
            const size_t take = n < 8 - pendingBytes_ ? n : 8 - pendingBytes_;
            pending_ |= words::Partial(p, take) << (8 * pendingBytes_);
            pendingBytes_ += take;
            p += take;
            n -= take;
            if (pendingBytes_ < 8) return;
            Word(pending_);
            pending_ = 0;
            pendingBytes_ = 0;
        }
        // Four words are one turn of the lanes: each takes its own.
        for (; n >= 32; p += 32, n -= 32) {
            a_ = words::Step(a_, words::Load(p));
            b_ = words::Step(b_, words::Load(p + 8));
            c_ = words::Step(c_, words::Load(p + 16));
            d_ = words::Step(d_, words::Load(p + 24));
        }
        for (; n >= 8; p += 8, n -= 8) Word(words::Load(p));
        if (n != 0) {
            pending_ = words::Tail(p, n, bytes.size() >= 8);
            pendingBytes_ = n;
        }
    }
    void BodyLine(std::string_view line) {
        Body(line);
        Body("\r\n");
    }
    // Once, at the end.
    MessageIdentity Finish() {
        if (pendingBytes_ != 0) Word(pending_);
        // The body's length tells a zero byte of it from the padding.
        Word(bodyBytes_);
        using words::Final;
        uint64_t a = Final(a_ ^ Final(b_ + 0x2545F4914F6CDD1Dull));
        uint64_t b = Final(c_ ^ Final(d_ ^ 0x5851F42D4C957F2Dull));
        return {a ^ Final(c_ + d_), b ^ Final(a_ - b_)};
    }

private:
    void Field(std::string_view text) {
        Word(text.size());
        const char* p = text.data();
        size_t n = text.size();
        for (; n >= 8; p += 8, n -= 8) Word(words::Load(p));
        if (n != 0) Word(words::Tail(p, n, text.size() >= 8));
    }
    // The lanes turn round, so that they stay in registers: the lane just
    // mixed waits behind the other three.
    void Word(uint64_t w) {
        const uint64_t x = words::Step(a_, w);
        a_ = b_;
        b_ = c_;
        c_ = d_;
        d_ = x;
    }
    uint64_t a_ = 0x243F6A8885A308D3ull, b_ = 0x13198A2E03707344ull, c_ = 0xA4093822299F31D0ull,
             d_ = 0x082EFA98EC4E6C89ull;
    uint64_t bodyBytes_ = 0;
    uint64_t pending_ = 0;   // the body's bytes not yet in a word
    size_t pendingBytes_ = 0;
};

// A 64-bit digest of two fields, for those that are only compared with the
// same fields of another copy within a run: one light mixing of each word,
// each field in a lane of its own that starts from its length, so that the
// two run side by side.
inline uint64_t FieldsDigest(std::string_view first, std::string_view second = {}) {
    const auto lane = [](std::string_view text, uint64_t seed) {
        uint64_t h = (seed + text.size()) * 0x9E3779B97F4A7C15ull;
        const char* p = text.data();
        size_t n = text.size();
        for (; n >= 8; p += 8, n -= 8) h = words::Step(h, words::Load(p));
        if (n != 0) h = words::Step(h, words::Tail(p, n, text.size() >= 8));
        return h;
    };
    const uint64_t a = lane(first, 0x243F6A8885A308D3ull), b = lane(second, 0x13198A2E03707344ull);
    return words::Final(a ^ (b * 0xC2B2AE3D27D4EB4Full));
}

} // namespace store
