// Headless mode: what standard output receives, and how the bytes of
// standard input become keys.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal/Headless.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "platform/terminal/Keyboard.h"
#include "platform/terminal/Screen.h"

namespace platform {
namespace {

// Both ends of a pipe, closed when it goes.
class Pipe {
public:
    Pipe() {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        read_ = fds[0];
        write_ = fds[1];
    }
    ~Pipe() {
        CloseWrite();
        ::close(read_);
    }
    int ReadEnd() const { return read_; }
    int WriteEnd() const { return write_; }
    void CloseWrite() {
        if (write_ >= 0) ::close(write_);
        write_ = -1;
    }
    void Put(const std::string& bytes) { ASSERT_EQ(::write(write_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // Everything written so far (the write end must be closed).
    std::string Drain() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(read_, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
        return out;
    }
private:
    int read_ = -1, write_ = -1;
};

std::vector<int> Keys(const std::string& bytes) {
    testsupport::StringKeyDecoder decoder(bytes);
    std::vector<int> keys;
    while (auto key = decoder.Next()) keys.push_back(*key);
    return keys;
}

TEST(HeadlessDecoder, BytesBecomePcKeys) {
    using V = std::vector<int>;
    struct Case {
        const char* what;
        std::string bytes;
        V keys;
    };
    const Case cases[] = {
        {"plain text and Tab", "Q a\t", V{'Q', ' ', 'a', 9}},
        {"CR and LF are Enter", "\r\n", V{13, 13}},
        {"DEL and BS are Backspace", "\x7f\b", V{8, 8}},
        {"Ctrl-letters", "\x01\x1a", V{1, 26}},
        {"lone Escape at the end", "\x1b", V{27}},
        {"Escape before another byte", "\x1bQ", V{27, 'Q'}},
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", V{0, 72, 0, 80, 0, 77, 0, 75}},
        {"application-mode arrows", "\x1bOA\x1bOD", V{0, 72, 0, 75}},
        {"arrow with modifiers", "\x1b[1;5A", V{0, 72}},
        {"Home and End", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH", V{0, 71, 0, 79, 0, 71, 0, 79, 0, 71}},
        {"Insert, Delete, pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", V{0, 82, 0, 83, 0, 73, 0, 81}},
        {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", V{0, 59, 0, 60, 0, 61, 0, 62}},
        {"F5 to F10", "\x1b[15~\x1b[17~\x1b[21~", V{0, 63, 0, 64, 0, 68}},
        {"Linux console F1", "\x1b[[A", V{0, 59}},
        {"unknown sequence is dropped", "\x1b[99~x", V{'x'}},
        {"UTF-8 to CP437", "\xc3\xa9\xe2\x94\x80", V{0x82, 0xC4}},
        {"no CP437 form: ignored", "\xe2\x82\xac!", V{'!'}},
        {"stray continuation byte", "\x80z", V{'z'}},
        {"cut UTF-8 sequence", "\xc3z", V{'z'}},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;
}

TEST(HeadlessKeyboardTest, NoKeyWaitsButTheSecondCodeOfAnExtendedKey) {
    Pipe in;
    in.Put("a\x1b[A");
    in.CloseWrite();
    HeadlessKeyboard keys(in.ReadEnd(), false);
    EXPECT_FALSE(keys.KeyWaiting());   // typed-ahead flushes discard nothing
    EXPECT_EQ(keys.NextKey(), 'a');
    EXPECT_FALSE(keys.KeyWaiting());
    EXPECT_FALSE(keys.InputEnded());
    EXPECT_EQ(keys.NextKey(), 0);
    EXPECT_TRUE(keys.KeyWaiting());
    EXPECT_EQ(keys.NextKey(), 72);
    EXPECT_TRUE(keys.InputEnded());
    EXPECT_EQ(keys.NextKey(), std::nullopt);
}

TEST(HeadlessDisplayTest, PlainUtf8WithALineEndAtEveryRowChange) {
    Pipe out;
    {
        Screen screen;
        HeadlessDisplay display(out.WriteEnd(), true);
        screen.SetDisplay(&display);
        screen.SetTextAttr(0x70);   // attributes leave no trace
        screen.GotoXY(1, 2);
        screen.Write("Mail v4.2");
        screen.NewLine();
        screen.Write(std::string("\xc4\xc4 \x1b[31m\x07\x01", 10));   // bytes of a message
        screen.GotoXY(1, 2);   // back up the screen: a new line again
        screen.Write("x");
        screen.GotoXY(40, 2);   // same row: no line end
        screen.Write("y");
        screen.Bell();
        screen.SetDisplay(nullptr);
    }   // the display ends its last line when it goes
    out.CloseWrite();
    EXPECT_EQ(out.Drain(), "\nMail v4.2\n\xe2\x94\x80\xe2\x94\x80 \xe2\x86\x90[31m\xe2\x80\xa2\xe2\x98\xba\nxy\n");
}

// Outside a UTF-8 locale the output has the terminal's ASCII stand-ins.
TEST(HeadlessDisplayTest, AsciiStandInsOutsideAUtf8Locale) {
    Pipe out;
    {
        Screen screen;
        HeadlessDisplay display(out.WriteEnd(), false);
        screen.SetDisplay(&display);
        screen.Write("\xC4\xCD\xB3 caf\x82");
        screen.SetDisplay(nullptr);
    }
    out.CloseWrite();
    EXPECT_EQ(out.Drain(), "-=| caf?\n");
}

// Made without a character set, the display writes in the locale's: ASCII
// as itself, and every other glyph (a control code's, 0x7F's) as the
// locale has it.
TEST(HeadlessDisplayTest, GlyphsBeyondAsciiFollowTheLocale) {
    struct Case { const char* Locale; std::string Expected; };
    const Case cases[] = {
        {"C.UTF-8", " A~\xe2\x8c\x82\xe2\x98\xba\xe2\x94\x80 \n"},
        {"C", " A~?" "?- \n"},   // two stand-ins: no trigraph
    };
    for (const Case& c : cases) {
        testsupport::LcAll locale(c.Locale);
        Pipe out;
        {
            Screen screen;
            HeadlessDisplay display(out.WriteEnd());
            screen.SetDisplay(&display);
            screen.Write(std::string(" A~\x7f\x01\xc4\0", 7));
            screen.SetDisplay(nullptr);
        }
        out.CloseWrite();
        EXPECT_EQ(out.Drain(), c.Expected) << c.Locale;
    }
}

// Standard output and standard error apart, a line that reports an error
// whole on standard error, and a row filled by a long text no line end.
TEST(HeadlessDisplayTest, ErrorLinesGoToTheirOwnStreamAndAWrapIsNoLineEnd) {
    for (bool quiet : {false, true}) {
        Pipe out, err;
        {
            Screen screen;
            HeadlessDisplay display(out.WriteEnd(), true);
            display.ErrorsTo(err.WriteEnd());
            display.SetQuiet(quiet);
            screen.SetDisplay(&display);
            screen.Write("Sending message to: ");
            screen.NewLine();
            screen.Write("ANN ");   // begun before the failure is known
            screen.BeginErrorText();
            screen.Write("- mailbox locked.  ");
            screen.EndErrorText();
            screen.NewLine();
            screen.Write(std::string(100, 'x'));
            screen.NewLine();
            screen.Write(std::string(80, '='));   // a rule fills its row: the next text is a new line
            screen.Write("Plans");
            screen.SetDisplay(nullptr);
        }
        out.CloseWrite();
        err.CloseWrite();
        EXPECT_EQ(out.Drain(), quiet ? ""
                                     : "Sending message to: \n" + std::string(100, 'x') + "\n" +
                                           std::string(80, '=') + "\nPlans\n")
            << quiet;
        EXPECT_EQ(err.Drain(), "ANN - mailbox locked.  \n") << quiet;
    }
}

} // namespace
} // namespace platform
