#pragma once
// Keys in the PC's form: an ordinary key is its CP437 byte; an extended key
// is a 0 followed by its scan code, the second code always waiting once the
// 0 has been read.

#include <deque>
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

// Keys given in advance, for tests and for replaying.
class ScriptedKeyboard : public Keyboard {
public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::string_view bytes) { Type(bytes); }
    // Each byte a key; "\r" is Enter.
    void Type(std::string_view bytes) {
        for (unsigned char c : bytes) keys_.push_back(c);
    }
    void Extended(int scan) { keys_.push_back(0); keys_.push_back(scan); }
    void Key(int code) { keys_.push_back(code); }
    // Keys typed ahead count as waiting, as on a real keyboard buffer.
    void SetTypeAhead(bool on) { typeAhead_ = on; }
    std::optional<int> NextKey() override {
        if (keys_.empty()) return std::nullopt;
        int k = keys_.front();
        keys_.pop_front();
        secondPending_ = (k == 0 && !keys_.empty());
        return k;
    }
    bool KeyWaiting() override { return !keys_.empty() && (typeAhead_ || secondPending_); }
    bool InputEnded() override { return keys_.empty(); }
    size_t Remaining() const { return keys_.size(); }
private:
    std::deque<int> keys_;
    bool typeAhead_ = false;
    bool secondPending_ = false;
};

} // namespace platform
