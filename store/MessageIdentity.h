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
// them collide with negligible likelihood.
struct MessageIdentity {
    uint64_t A = 0;
    uint64_t B = 0;
    auto operator<=>(const MessageIdentity&) const = default;
};

struct MessageIdentityHash {
    size_t operator()(const MessageIdentity& id) const { return static_cast<size_t>(id.A ^ (id.B << 1)); }
};

// Builds the digest from the fields in order. Four independent
// multiply-and-shift lanes over 8-byte words, taken in turn, so that the
// multiplications overlap; every field is preceded by its length, so the
// sequence of fields is unambiguous. Two different finalisations of the
// 256-bit state give the 128-bit digest.
class IdentityHasher {
public:
    void Field(std::string_view text) {
        Word(text.size());
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            Word(w);
        }
        if (i < text.size()) {
            uint64_t w = 0;
            std::memcpy(&w, text.data() + i, text.size() - i);
            Word(w);
        }
    }
    MessageIdentity Finish() const {
        uint64_t a = Final(lane_[0] ^ Final(lane_[1] + words_));
        uint64_t b = Final(lane_[2] ^ Final(lane_[3] ^ 0x5851F42D4C957F2Dull));
        return {a ^ Final(lane_[2] + lane_[3]), b ^ Final(lane_[0] - lane_[1])};
    }

private:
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
};

} // namespace store
