#pragma once
// Keys in the PC's form: an ordinary key is its CP437 byte; an extended key
// is a 0 followed by its scan code, the second code always waiting once the
// 0 has been read.

#include <optional>
#include <string_view>

namespace platform {

namespace Scan {
constexpr int F1 = 59, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
              End = 79, Down = 80, PgDn = 81, Insert = 82, Delete = 83;
}

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // The next key code; nullopt when no key will ever come (end of input,
    // terminal gone, hangup signal).
    virtual std::optional<int> NextKey() = 0;
    // Whether a key is waiting without blocking.
    virtual bool KeyWaiting() = 0;
    // True when it is already known that no further key will come.
    virtual bool InputEnded() { return false; }
};

} // namespace platform
