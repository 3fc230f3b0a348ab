/*
 * Reduces a message view to a 128-bit digest. IdentityOf feeds the header fields and then the body
 * lines to a hasher, whose two running states both take in every word, so the order of the calls
 * matters.
 */
#include "store/MessageIdentity.h"

#include <cstring>
#include <string_view>

namespace store {
namespace {

// Two multiply-and-shift chains over 8-byte words with different constants;
// every field is preceded by its length, so the sequence of fields is
// unambiguous.
class IdentityHasher {
public:
    void Field(std::string_view text) {
        // The length keeps "AB", "C" apart from "A", "BC".
        Word(text.size());
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            Word(w);
        }
        if (i < text.size()) {
            // Zeroed first because the copy fills only the 1 to 7 bytes left over; the length
            // already hashed tells this padding from real zero bytes.
            uint64_t w = 0;
            std::memcpy(&w, text.data() + i, text.size() - i);
            Word(w);
        }
    }
    MessageIdentity Finish() const { return {Final(a_), Final(b_ ^ 0x5851F42D4C957F2Dull)}; }

private:
    void Word(uint64_t w) {
        a_ = Mix(a_ ^ w, 0x9E3779B97F4A7C15ull);
        b_ = Mix(b_ + w + 0x632BE59BD9B4E019ull, 0xC2B2AE3D27D4EB4Full);
    }
    static uint64_t Mix(uint64_t x, uint64_t k) {
        x *= k;
        return x ^ (x >> 31);
    }
    static uint64_t Final(uint64_t x) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        return x ^ (x >> 33);
    }
    uint64_t a_ = 0x243F6A8885A308D3ull;
    uint64_t b_ = 0x13198A2E03707344ull;
};

} // namespace

MessageIdentity IdentityOf(const MessageView& view) {
    IdentityHasher h;
    h.Field(view.From);
    h.Field(view.DateStamp);
    h.Field(view.Subject);
    h.Field(view.TransferField);
    ForEachBodyLine(view.Body, [&](std::string_view line) { h.Field(line); });
    return h.Finish();
}

} // namespace store
