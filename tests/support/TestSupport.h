#pragma once
// Shared test fixtures: a fresh in-memory screen with scripted keys, a fixed
// clock, and a temporary mail directory with a user.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "TestDoubles.h"
#include "platform/terminal/TermIo.h"

namespace testsupport {

// A directory that is removed with everything in it when the value goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }       // no trailing "/"
    std::string Slash() const { return path_ + "/"; }
private:
    std::string path_;
};

// Sets LC_ALL for one test and puts it back.
class LcAll {
public:
    explicit LcAll(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        ::setenv("LC_ALL", value, 1);
    }
    ~LcAll() {
        if (old_) ::setenv("LC_ALL", old_->c_str(), 1);
        else ::unsetenv("LC_ALL");
    }
private:
    std::optional<std::string> old_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
// The DOS attribute byte of a file (0 when it has none; -1 when missing).
int Attributes(const std::string& path);
void SetAttributes(const std::string& path, int attr);

// A parameterised case's name from the start of any text, after its index
// (which keeps names unique): letters and digits as they are, a blank as
// "_", every other byte as "x" and its two hex digits.
std::string ReadableName(size_t index, std::string_view text);
// The name of a case that carries one in its Name.
inline constexpr auto ByName = [](const auto& info) { return std::string(info.param.Name); };

// Row text of the in-memory screen without trailing blanks.
std::string Row(int row);
// The whole screen, rows joined with "\n", trailing blanks removed.
std::string ScreenText();

// A fresh console and program state for every test (ResetProgramState,
// before and after): empty screen in colour mode, scripted keys (Keys), clock
// at 2026-12-22 10:30:00, absent NetWare shell, the ring and the addressee
// table empty, user FRED with the mail directory Mail (created), the working
// directory unchanged.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets UserId, MailDir and MailboxPath for another user.
    void BecomeUser(const std::string& user);

    testsupport::ScriptedKeyboard Keys;
    testsupport::FixedClock Clock{{2026, 12, 22, 10, 30, 0}};
    TempDir Mail;
};

} // namespace testsupport
