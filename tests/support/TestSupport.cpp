/*
 * Implements the scratch directory, the file and screen helpers and the fixture that runs program
 * code against scripted keys and a fixed clock. The fixture resets all program state, installs its
 * own doubles, then points the program at a user in its temporary mail directory.
 */
#include "TestSupport.h"

#include "ProgramState.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/Program.h"
#include "platform/DosAttrib.h"
#include "platform/Files.h"
#include "platform/TermIo.h"

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailtest.XXXXXX").string();
    // mkdtemp overwrites the X's in place and returns a pointer into pattern, so the buffer must
    // be writable and the result is copied into path_ before pattern goes.
    char* made = ::mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

int Attributes(const std::string& path) {
    auto attr = platform::GetDosAttributes(path);
    return attr ? *attr : -1;
}

void SetAttributes(const std::string& path, int attr) {
    platform::SetDosAttributes(path, static_cast<uint8_t>(attr));
}

std::string Row(int row) {
    std::string text = platform::TheScreen().RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string ScreenText() {
    std::string all;
    for (int r = 1; r <= platform::Screen::Rows; ++r) {
        if (r > 1) all += '\n';
        all += Row(r);
    }
    while (!all.empty() && all.back() == '\n') all.pop_back();
    // Only blank rows at the end go: text on rows 1 and 3 alone gives "A\n\nB".
    return all;
}

void ProgramTest::SetUp() {
    // The reset must come first, since it would undo the keyboard, clock and user set below.
    ResetProgramState();
    platform::TheScreen().SetVideoMode(3);
    platform::SetKeyboard(&Keys);
    platform::SetClock(&Clock);
    BecomeUser("FRED");
}

void ProgramTest::TearDown() { ResetProgramState(); }

void ProgramTest::BecomeUser(const std::string& user) {
    frame::UserId = user;
    frame::MailDir = Mail.Slash();
    frame::MailboxPath = frame::MailDir + user;
    frame::CommandLineSend = false;
    frame::FirstArg = 1;
    frame::Params.clear();
}

// Enough to tell the cases apart on a line of ctest's output.
constexpr size_t ReadableNameLimit = 24;

// For example, index 3 with "a b\n" gives "3_a_bx0A".
std::string ReadableName(size_t index, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string name = std::to_string(index) + "_";
    for (char c : text.substr(0, ReadableNameLimit)) {
        const auto u = static_cast<unsigned char>(c);
        // The limit of 128 keeps bytes that a locale counts as letters out of the name.
        if (std::isalnum(u) && u < 128) {
            name += c;
        } else if (c == ' ') {
            name += '_';
        } else {
            name += 'x';
            name += Hex[u >> 4];
            name += Hex[u & 15];
        }
    }
    return name;
}

} // namespace testsupport
