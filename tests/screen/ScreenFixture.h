#pragma once
// The mailbox screen's test ground: an empty ring filled per test with
// messages of a chosen shape, the screen's own state back at its start
// values, and an empty mailbox file for the saves to rewrite.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "platform/terminal/Screen.h"
#include "store/Ring.h"

namespace screen::test {

// A message of the chosen shape: from JIM to FRED, read, one body line,
// unless a setter says otherwise.
class MessageSpec {
public:
    MessageSpec() {
        built_.From = "JIM";
        built_.Recipients = "FRED";
        built_.DateStamp = "Tue 22 Dec 26  9:15";
        built_.Body.push_back({"Hello Fred."});
    }
    MessageSpec& From(std::string v) { return Set(built_.From, std::move(v)); }
    MessageSpec& CopiedBy(std::string v) { return Set(built_.CopiedBy, std::move(v)); }
    MessageSpec& Recipients(std::string v) { return Set(built_.Recipients, std::move(v)); }
    MessageSpec& Subject(std::string v) { return Set(built_.Subject, std::move(v)); }
    MessageSpec& Flags(std::string_view letters) {
        built_.Flags = {};
        for (char letter : letters) built_.Flags.Add(letter);
        return *this;
    }
    MessageSpec& Body(const std::vector<std::string>& lines) {
        built_.Body.clear();
        for (const std::string& text : lines) built_.Body.push_back({text});
        return *this;
    }
    const store::Message& Built() const { return built_; }
private:
    MessageSpec& Set(store::FieldText& field, const std::string& value) {
        field = value;
        return *this;
    }
    store::Message built_;
};
inline MessageSpec Spec() { return {}; }

// Counts what reaches the device besides the cells: bells above all.
class CountingDisplay : public platform::Display {
public:
    void Bell() override { ++Bells; }
    int Bells = 0;
};

class ScreenTest : public testsupport::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a message at the end of the ring; the first one becomes current.
    store::MessageRef Add(const MessageSpec& spec);
    // Several plain read messages from JIM, "m1", "m2", ... as subjects.
    std::vector<store::MessageRef> AddPlain(int count);
    // Whether the current message is the one given.
    bool IsCurrent(store::MessageRef m) const { return store::CurrentMessage == m; }
    // The offered keys in character order.
    static std::string Offered();

    CountingDisplay Display;
};

// The bytes a set of keys stands for in the offered set, in order.
std::string KeysOf(const std::bitset<128>& keys);

} // namespace screen::test
