#pragma once
// Stand-ins for the keyboard, the headless key source and the clock.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/Clock.h"
#include "platform/terminal/Headless.h"
#include "platform/terminal/Keyboard.h"

namespace testsupport {

// Keys given in advance.
class ScriptedKeyboard : public platform::Keyboard {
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

// Decodes a fixed string as headless input would be.
class StringKeyDecoder : public platform::ByteKeyDecoder {
public:
    explicit StringKeyDecoder(std::string bytes) : bytes_(std::move(bytes)) {}
private:
    int ReadByte() override { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
    std::string bytes_;
    size_t pos_ = 0;
};

// A clock that stands still at the time it is given; tests move it by hand.
class FixedClock : public platform::Clock {
public:
    explicit FixedClock(platform::LocalTime t) : time_(t) {}
    platform::LocalTime Now() override { return time_; }
    void Set(platform::LocalTime t) { time_ = t; }
private:
    platform::LocalTime time_;
};

} // namespace testsupport
