#include "store/Ring.h"

#include <cassert>

#include "frame/Program.h"
#include "frame/Text.h"

namespace store {

bool HasCurrent() { return CurrentMessage != Messages.end(); }

Message& Current() {
    assert(HasCurrent());
    return *CurrentMessage;
}

MessageRef NextOf(MessageRef m) {
    ++m;
    return m == Messages.end() ? Messages.begin() : m;
}

MessageRef PrevOf(MessageRef m) {
    if (m == Messages.begin()) m = Messages.end();
    return --m;
}

bool OnlyOne() { return Messages.size() == 1; }

Message& InsertAfterCurrent() {
    // Inserting before the successor in list order is inserting after the
    // current message in the ring; after the last element means at the end.
    MessageRef at = HasCurrent() ? std::next(CurrentMessage) : Messages.end();
    CurrentMessage = Messages.emplace(at);
    return *CurrentMessage;
}

void NewMessage() { InsertAfterCurrent().From = frame::Cut(frame::UserId, 8); }

void DeleteCurrentMessage() {
    if (HasCurrent()) RemoveMessage(CurrentMessage);
}

void RemoveMessage(MessageRef m) {
    if (m == CurrentMessage) CurrentMessage = OnlyOne() ? Messages.end() : NextOf(m);
    Messages.erase(m);
}

void FreeLines(LineList& head) { head.clear(); }

void ResetRing() {
    Messages.clear();
    LoadBuffers.clear();
    CurrentMessage = Messages.end();
    MessageCount = 0;
    UnreadCount = 0;
    MailboxChanged = false;
    OpenPass = 0;
}

} // namespace store
