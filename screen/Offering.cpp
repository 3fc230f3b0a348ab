#include "screen/MailboxScreen.h"

#include <string_view>

#include "frame/Program.h"
#include "store/Ring.h"

namespace screen {
namespace {

class KeySet {
public:
    void Add(std::string_view keys) {
        for (char key : keys) bits_.set(static_cast<unsigned char>(key));
    }
    void Remove(std::string_view keys) {
        for (char key : keys) bits_.reset(static_cast<unsigned char>(key));
    }
    std::bitset<128> Bits() const { return bits_; }
private:
    std::bitset<128> bits_;
};

} // namespace

std::bitset<128> BuildOfferedCommands() {
    KeySet offered;
    if (store::HasCurrent()) {
        const store::Message& m = store::Current();
        offered.Add(" $ABCDEFHLNPQS");
        // Print once, then move on: a second copy needs a deliberate step.
        if (CommandKey == 'P') offered.Remove("P");
        // A message that must be answered, printed or kept may not be
        // deleted, edited or copied until that is done; a locked one may
        // still be deleted.
        if (!m.Flags.Empty()) offered.Remove(m.Flags.Only('L') ? "CE" : "CDE");
        // The user's own messages are always free, and never answered.
        if (m.From == frame::UserId) {
            offered.Add("CDE");
            offered.Remove("A");
        }
        if (m.CopiedBy == frame::UserId) offered.Add("CDE");
        auto current = store::CurrentMessage;
        if (store::OnlyOne())
            offered.Remove("BN");
        else if (store::NextOf(current) == store::PrevOf(current))
            offered.Remove("B");
        // While unread mail remains, Next leads through it; Back would only
        // step away from it.
        if (store::UnreadCount > 0) offered.Remove("B");
    } else {
        offered.Add(" $HLQS");
    }
    if (frame::UserId == "SUPERVIS") offered.Add("K");
    return offered.Bits();
}

} // namespace screen
