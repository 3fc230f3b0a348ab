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

// Builds the digest: the three header fields, each preceded by its length,
// then the body as the bytes of its lines each followed by CR LF (no line
// holds a line feed, so that stream gives the lines back unambiguously).
// The body may be given in pieces cut anywhere: a body stored exactly in
// that form is one piece, read straight from the file. Four independent
// multiply-and-shift lanes over 8-byte words, taken in turn, so that the
// multiplications overlap; different finalisations of the 256-bit state
// give the 128-bit digest.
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
        if (pendingBytes_ != 0) {
            size_t take = n < 8 - pendingBytes_ ? n : 8 - pendingBytes_;
            std::memcpy(pending_ + pendingBytes_, p, take);
            pendingBytes_ += take;
            p += take;
            n -= take;
            if (pendingBytes_ < 8) return;
            Word(Load(pending_));
            pendingBytes_ = 0;
        }
        for (; n >= 8; p += 8, n -= 8) Word(Load(p));
        std::memcpy(pending_, p, n);
        pendingBytes_ = n;
    }
    void BodyLine(std::string_view line) {
        Body(line);
        Body("\r\n");
    }
    MessageIdentity Finish() const {
        IdentityHasher end = *this;
        if (end.pendingBytes_ != 0) {
            std::memset(end.pending_ + end.pendingBytes_, 0, 8 - end.pendingBytes_);
            end.Word(Load(end.pending_));
        }
        // The body's length tells a zero byte of it from the padding.
        end.Word(bodyBytes_);
        const uint64_t* lane = end.lane_;
        uint64_t a = Final(lane[0] ^ Final(lane[1] + end.words_));
        uint64_t b = Final(lane[2] ^ Final(lane[3] ^ 0x5851F42D4C957F2Dull));
        return {a ^ Final(lane[2] + lane[3]), b ^ Final(lane[0] - lane[1])};
    }

private:
    static uint64_t Load(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    void Field(std::string_view text) {
        Word(text.size());
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) Word(Load(text.data() + i));
        if (i < text.size()) {
            uint64_t w = 0;
            std::memcpy(&w, text.data() + i, text.size() - i);
            Word(w);
        }
    }
    void Word(uint64_t w) {
        uint64_t& lane = lane_[words_ & 3];
        lane = (lane ^ w) * Multiplier[words_ & 3];
        lane ^= lane >> 31;
        ++words_;
    }
    static uint64_t Final(uint64_t x) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        return x ^ (x >> 33);
    }
    static constexpr uint64_t Multiplier[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                               0xD6E8FEB86659FD93ull};
    uint64_t lane_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    uint64_t words_ = 0;
    uint64_t bodyBytes_ = 0;
    char pending_[8] = {};
    size_t pendingBytes_ = 0;
};

// A 64-bit digest of two fields, for those that are only compared with the
// same fields of another copy within a run: one light mixing of each word,
// every field preceded by its length.
inline uint64_t FieldsDigest(std::string_view first, std::string_view second = {}) {
    uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
    auto mix = [&](std::string_view text) {
        a = (a ^ text.size()) * 0x9E3779B97F4A7C15ull;
        const char* p = text.data();
        size_t n = text.size();
        for (; n >= 16; p += 16, n -= 16) {
            uint64_t w0, w1;
            std::memcpy(&w0, p, 8);
            std::memcpy(&w1, p + 8, 8);
            a = (a ^ w0) * 0x9E3779B97F4A7C15ull;
            b = (b ^ w1) * 0xC2B2AE3D27D4EB4Full;
            a ^= a >> 29;
            b ^= b >> 32;
        }
        uint64_t w0 = 0, w1 = 0;
        std::memcpy(&w0, p, n < 8 ? n : 8);
        if (n > 8) std::memcpy(&w1, p + 8, n - 8);
        a = (a ^ w0) * 0x9E3779B97F4A7C15ull;
        b = (b ^ w1) * 0xC2B2AE3D27D4EB4Full;
        a ^= a >> 29;
        b ^= b >> 32;
    };
    mix(first);
    mix(second);
    uint64_t x = a ^ (b * 0x165667B19E3779F9ull);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    return x ^ (x >> 33);
}

} // namespace store
