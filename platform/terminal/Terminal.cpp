#include "platform/terminal/Terminal.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/base/Cp437.h"
#include "platform/host/Privilege.h"
#include "platform/terminal/Curses.h"
#include "platform/terminal/ShortView.h"
#include "platform/terminal/TermIo.h"

namespace platform {
namespace {

// The screen needs 25 rows; a terminal of 24 shows it with one left out.
constexpr int MinRows = Screen::Rows - 1;
constexpr int DefaultEscapeDelayMs = 150;
constexpr int CtrlL = 12, CtrlZ = 26;

// PC colour numbers to curses colour numbers.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The colour pair of a PC foreground and background. An 8-colour terminal
// has only the 64 pairs 0 to 63, and pair 0 is the terminal's default, so
// white on black, the commonest, takes pair 0.
short PairOf(int fg, int bg) { return static_cast<short>((bg * 8 + fg) ^ 7); }

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The forms of the editing keys that terminals and multiplexers send besides
// the one the terminal description names (tmux and screen send ESC [ 1 ~ for
// HOME under any TERM); unknown to curses they would arrive as ESCAPE, which
// ends the editor or the program.
void DefineKeyVariants(const CursesCalls& c) {
    struct Variant { const char* seq; int key; };
    static constexpr Variant Variants[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},  {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},   {"\033OF", KEY_END},
        {"\033[A", KEY_UP},    {"\033OA", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033OB", KEY_DOWN},
        {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT}, {"\033[D", KEY_LEFT},  {"\033OD", KEY_LEFT},
        {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
        {"\033OP", KEY_F(1)},  {"\033OQ", KEY_F(2)},  {"\033OR", KEY_F(3)},  {"\033OS", KEY_F(4)},
        {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
        {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
        {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)},
    };
    for (const Variant& v : Variants)
        if (c.key_defined(v.seq) == 0) c.define_key(v.seq, v.key);
}

} // namespace

Terminal::Terminal(Screen& screen) : screen_(screen) {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) { cols_ = ws.ws_col; rows_ = ws.ws_row; }
    if (cols_ < Screen::Cols || rows_ < MinRows) {
        screen_.SetUsable(false);
        return;
    }
    // initscr would end the program itself on a terminal type it does not
    // know; newterm lets the program end through its own exit path.
    // A set-group-ID run reads no terminal description a user could name:
    // a TERM with a "/" would be a path.
    const char* type = std::getenv("TERM");
    const bool refused = PrivateRun() && type && std::strchr(type, '/');
    if (!refused) {
        c_ = LoadCurses(loadFailure_);
        if (!c_) {
            screen_.SetUsable(false);
            return;
        }
        curses_ = c_->newterm(nullptr, stdout, stdin);
    }
    // A terminal that cannot place the cursor (TERM=dumb) would show the
    // screen as one run-on line: it is no text screen either.
    const char* cup = curses_ ? c_->tigetstr("cup") : nullptr;
    if (curses_ && (!cup || cup == reinterpret_cast<char*>(-1))) {
        c_->endwin();
        c_->delscreen(curses_);
        curses_ = nullptr;
    }
    if (!curses_) {
        const char* term = std::getenv("TERM");
        unknownType_ = term ? term : "";
        screen_.SetUsable(false);
        return;
    }
    active_ = true;
    // ncurses reads ESCDELAY itself; without it, long enough for an escape
    // sequence whose bytes a slow link delivers apart to stay one key.
    if (!std::getenv("ESCDELAY")) c_->set_escdelay(DefaultEscapeDelayMs);
    c_->raw();
    c_->noecho();
    c_->nonl();
    c_->keypad(c_->Stdscr(), TRUE);
    DefineKeyVariants(*c_);
    c_->meta(c_->Stdscr(), TRUE);
    c_->wtimeout(c_->Stdscr(), 100);
    // COLORS and COLOR_PAIRS are known only once start_color has run.
    // NO_COLOR counts only when it holds something, as the convention has it.
    const char* noColour = std::getenv("NO_COLOR");
    if (c_->has_colors() && !(noColour && *noColour) && c_->start_color() == OK)
        colour_ = c_->Colors() >= 8 && c_->ColorPairs() >= 64;
    if (colour_) {
        c_->assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                if (short pair = PairOf(fg, bg)) c_->init_pair(pair, CursesColour[fg], CursesColour[bg]);
    }
    screen_.SetVideoMode(colour_ ? 3 : 7);
    screen_.SetDisplay(this);
}

Terminal::~Terminal() { End(false); }

void Terminal::End(bool keepScreen) {
    if (active_) {
        c_->endwin();
        c_->delscreen(curses_);
        curses_ = nullptr;
        active_ = false;
        screen_.SetDisplay(nullptr);
    }
    if (!keepScreen) return;
    std::string out;
    // Without a terminal to draw on, what the screen holds (the screen
    // probe's complaint) names the wrong cause: the reason below is all.
    const bool drawn = !unknownType_ && loadFailure_.empty() && screen_.Usable();
    for (int row = 1; drawn && row <= screen_.WhereY(); ++row) {
        std::string line;
        for (int col = 1; col <= Screen::Cols; ++col) {
            uint8_t ch = screen_.CharAt(col, row);
            if (utf8_) AppendUtf8(line, Cp437ToUnicode(ch));
            else line += Cp437ToAscii(ch);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    if (!loadFailure_.empty())
        out += "dirmail cannot draw on the terminal without the curses library (" + loadFailure_ + ").\n";
    else if (unknownType_)
        out += "dirmail cannot use the terminal type \"" + *unknownType_ + "\" (TERM).\n";
    else if (!screen_.Usable())
        out += "The terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) +
               "; dirmail needs at least 80 columns and " + std::to_string(MinRows) + " rows.\n";
    WriteAll(STDOUT_FILENO, out);
}

void Terminal::Bell() {
    if (active_) c_->beep();
}

void Terminal::drawCell(int termRow, int col, uint8_t ch, uint8_t at, bool mono) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (mono) {
        if ((at & 0x70) == 0x70 && (at & 0x07) == 0) attrs |= A_REVERSE;
        if (at & 0x08) attrs |= A_BOLD;
    } else {
        pair = PairOf(at & 0x07, (at >> 4) & 0x07);
        if (at & 0x08) attrs |= A_BOLD;
        if (at & 0x80) attrs |= A_BLINK;
    }
    wchar_t wc[2] = {0, 0};
    wc[0] = utf8_ ? static_cast<wchar_t>(Cp437ToUnicode(ch)) : static_cast<wchar_t>(Cp437ToAscii(ch));
    cchar_t cell;
    c_->setcchar(&cell, wc, attrs, pair, nullptr);
    if (c_->wmove(c_->Stdscr(), termRow - 1, col - 1) != ERR) c_->wadd_wch(c_->Stdscr(), &cell);
}

void Terminal::draw(const Screen& screen) {
    bool mono = screen.VideoMode() == 7 || !colour_;
    ShortView view;
    if (rows_ < Screen::Rows) view = ChooseShortView(BlankRows(screen), screen.WhereY(), otherEnd_);
    marked_ = view.Marked;
    const int shown = view.Hidden ? Screen::Rows - 1 : Screen::Rows;
    for (int termRow = 1; termRow <= shown; ++termRow) {
        const int row = view.ScreenRow(termRow);
        for (int col = 1; col <= Screen::Cols; ++col)
            drawCell(termRow, col, screen.CharAt(col, row), screen.AttrAt(col, row), mono);
    }
    if (view.Marked) {
        // Points to where the row left out would be.
        const bool top = view.Hidden == 1;
        const uint8_t arrow = top ? 0x18 : 0x19;
        const uint8_t markAttr = mono ? 0x70 : 0x1F;
        if (utf8_) {
            drawCell(view.MarkRow(), Screen::Cols, arrow, markAttr, mono);
        } else {
            attr_t attrs = A_REVERSE;
            if (c_->wmove(c_->Stdscr(), view.MarkRow() - 1, Screen::Cols - 1) != ERR)
                c_->waddch(c_->Stdscr(), static_cast<chtype>(top ? '^' : 'v') | attrs);
        }
    }
    const int cursorRow = view.TerminalRow(screen.WhereY());
    const bool showCursor = cursorRow != 0;
    if (showCursor != cursorShown_) {
        c_->curs_set(showCursor ? 1 : 0);
        cursorShown_ = showCursor;
    }
    if (showCursor) c_->wmove(c_->Stdscr(), cursorRow - 1, screen.WhereX() - 1);
    c_->wrefresh(c_->Stdscr());
    lastDraw_ = std::chrono::steady_clock::now();
}

void Terminal::redrawAll() {
    // The terminal is repainted from scratch: whatever another program
    // wrote over it goes.
    c_->clearok(c_->Stdscr(), TRUE);
    draw(screen_);
}

bool Terminal::showOtherEnd() {
    if (!screen_.PageKeysFree() || !marked_) return false;
    otherEnd_ = !otherEnd_;
    draw(screen_);
    return true;
}

void Terminal::suspend() {
    // The normal screen and the terminal's own modes back, then stop as
    // the terminal's suspend character would have stopped the job.
    c_->endwin();
    struct sigaction stop {}, saved {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &saved);
    sigset_t tstp, old;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, &old);
    // The whole job stops, as with the terminal's own suspend character.
    // The system does not stop an orphaned job (no shell could resume
    // it): the program then simply goes on.
    ::kill(0, SIGTSTP);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    ::sigaction(SIGTSTP, &saved, nullptr);
    // Resumed: the screen as it was, drawn anew in the program's modes.
    redrawAll();
}

void Terminal::Refresh(const Screen& screen) {
    if (active_) draw(screen);
}

void Terminal::Glyph(int, int, uint8_t, uint8_t) {
    // The screen is drawn when a key is awaited; output that runs on without
    // waiting (delivery lines, progress dots) still shows now and then.
    if (active_ && std::chrono::steady_clock::now() - lastDraw_ > std::chrono::milliseconds(100))
        draw(screen_);
}

void Terminal::push(int key) {
    // Any key ends the look at the other end.
    otherEnd_ = false;
    keys_.push_back(key);
}

bool Terminal::poll(int timeoutMs) {
    if (!active_) return false;
    c_->wtimeout(c_->Stdscr(), timeoutMs);
    wint_t wc = 0;
    int r = c_->wget_wch(c_->Stdscr(), &wc);
    c_->wtimeout(c_->Stdscr(), 100);
    if (r == ERR) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) SetHangupPending(true);
        return false;
    }
    if (r == KEY_CODE_YES) {
        auto ext = [&](int scan) { push(0); push(scan); };
        switch (wc) {
        case KEY_UP: ext(Scan::Up); break;
        case KEY_DOWN: ext(Scan::Down); break;
        case KEY_LEFT: ext(Scan::Left); break;
        case KEY_RIGHT: ext(Scan::Right); break;
        case KEY_HOME: ext(Scan::Home); break;
        case KEY_END: ext(Scan::End); break;
        case KEY_PPAGE: if (!showOtherEnd()) ext(Scan::PgUp); break;
        case KEY_NPAGE: if (!showOtherEnd()) ext(Scan::PgDn); break;
        case KEY_IC: ext(Scan::Insert); break;
        case KEY_DC: ext(Scan::Delete); break;
        case KEY_BACKSPACE: push(8); break;
        case KEY_ENTER: push(13); break;
        case KEY_RESIZE:
            getmaxyx(c_->Stdscr(), rows_, cols_);
            c_->wclear(c_->Stdscr());
            draw(screen_);
            break;
        default:
            if (wc >= KEY_F(1) && wc <= KEY_F(10)) ext(Scan::F1 + static_cast<int>(wc - KEY_F(1)));
            break;
        }
    } else if (wc == 27 && skipUnknownSequence()) {
        // A key the program has no use for (F11, a shifted arrow) is dropped
        // whole rather than taken for ESCAPE and the characters after it.
    } else if (wc == CtrlL) {
        redrawAll();
    } else if (wc == CtrlZ) {
        suspend();
    } else {
        if (wc == '\r' || wc == '\n') push(13);
        else if (wc == 127) push(8);
        else if (wc < 32) push(static_cast<int>(wc));
        else if (auto b = UnicodeToCp437(static_cast<char32_t>(wc))) push(*b);
        else c_->beep();   // a character the PC's set has no code for
    }
    return !keys_.empty();
}

bool Terminal::skipUnknownSequence() {
    // curses has already waited for the rest of a sequence: what belongs to
    // it is waiting now.
    c_->wtimeout(c_->Stdscr(), 0);
    wint_t wc = 0;
    int r = c_->wget_wch(c_->Stdscr(), &wc);
    bool csi = r == OK && wc == '[';
    if (r == OK && !csi && wc != 'O') {
        c_->unget_wch(static_cast<wchar_t>(wc));
        r = ERR;
    } else if (r == KEY_CODE_YES) {
        c_->ungetch(static_cast<int>(wc));
        r = ERR;
    }
    bool sequence = r == OK;
    // CSI: parameter and intermediate bytes, then one final byte; SS3: one byte.
    while (sequence && c_->wget_wch(c_->Stdscr(), &wc) == OK && csi && wc >= 0x20 && wc < 0x40) {}
    c_->wtimeout(c_->Stdscr(), 100);
    return sequence;
}

std::optional<int> Terminal::NextKey() {
    while (keys_.empty()) {
        if (!active_ || HangupPending()) return std::nullopt;
        poll(100);
    }
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

bool Terminal::KeyWaiting() {
    if (!keys_.empty()) return true;
    return poll(0);
}

} // namespace platform
