#pragma once
// The curses library, loaded when a terminal is first taken rather than by
// the loader at every start: the runs that never draw (a login script's
// "dirmail ?", a script's send) neither map nor relocate it.
//
// Only its declarations, constants and macros on a WINDOW are used from the
// header; every call goes through the table, so that nothing links against
// the library itself. The calls are named as the library names them: the
// short forms (refresh, move, timeout) are its macros on stdscr.

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>

#include <string>

namespace platform {

// The library's soname: the ABI the header describes.
inline constexpr const char* CursesLibraryName = "libncursesw.so.6";

#define DIRMAIL_CURSES_CALLS(X)                                                                          \
    X(newterm) X(delscreen) X(endwin) X(tigetstr) X(set_escdelay) X(raw) X(noecho) X(nonl) X(keypad)    \
    X(meta) X(key_defined) X(define_key) X(has_colors) X(start_color) X(assume_default_colors)          \
    X(init_pair) X(beep) X(curs_set) X(clearok) X(setcchar) X(wadd_wch) X(waddch) X(wmove)          \
    X(wrefresh) X(wclear) X(wtimeout) X(wget_wch) X(unget_wch) X(ungetch)

struct CursesCalls {
#define DIRMAIL_CURSES_MEMBER(name) decltype(&::name) name = nullptr;
    DIRMAIL_CURSES_CALLS(DIRMAIL_CURSES_MEMBER)
#undef DIRMAIL_CURSES_MEMBER
    // The library's variables, read where they stand: stdscr changes with
    // every newterm, the colour counts with start_color.
    WINDOW** StdscrVar = nullptr;
    int* ColorsVar = nullptr;
    int* ColorPairsVar = nullptr;

    WINDOW* Stdscr() const { return *StdscrVar; }
    int Colors() const { return *ColorsVar; }
    int ColorPairs() const { return *ColorPairsVar; }
};

// The library's calls, loaded at the first call and kept for the rest of
// the run; nullptr when it cannot be loaded, the loader's words then in
// why (the same words at every call: the load is tried once).
const CursesCalls* LoadCurses(std::string& why);

} // namespace platform
