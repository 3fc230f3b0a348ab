#pragma once
// The console every subsystem writes to and reads keys from: the installed
// virtual screen and keyboard. Tests install an in-memory screen and scripted
// keys; the program installs a terminal or plain standard output.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/Hangup.h"
#include "platform/terminal/Keyboard.h"
#include "platform/terminal/Screen.h"

namespace platform {

// Raised where a key is needed and none will come: the user has gone.
struct Hangup {};

Screen& TheScreen();
Keyboard& TheKeyboard();
// Installs a keyboard (not owned); nullptr leaves no keys at all.
void SetKeyboard(Keyboard* keyboard);
// Replaces the screen with a fresh one (tests).
void ResetScreen();

} // namespace platform

namespace term {

void Write(std::string_view glyphs);
void WriteLn(std::string_view glyphs = {});   // the text, then CR LF
void Cr();
void Lf();
void Bs();
void Bell();
void GotoXY(int col, int row);
int WhereX();
int WhereY();
void ClrScr();
void ClrEol();
void InsLine();
void DelLine();
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
// Writes Count as decimal digits.
void WriteNum(long value);

// While one stands, PAGE UP and PAGE DOWN have no meaning for the program
// (the terminal may use them to show a row it has no room for).
class PageKeysFree {
public:
    PageKeysFree();
    ~PageKeysFree();
    PageKeysFree(const PageKeysFree&) = delete;
    PageKeysFree& operator=(const PageKeysFree&) = delete;
private:
    bool saved_;
};

// The next key; raises platform::Hangup when none will come.
int ReadKey();
// The next key, or nullopt when none will come (WaitForKey returns then).
std::optional<int> ReadKeyOrEnd();
bool KeyPressed();
// True when no further key can come (headless input used up, hangup).
bool InputEnded();

// While one stands, the lines written report an error: headless, they go
// to standard error rather than standard output.
class ErrorLines {
public:
    ErrorLines() { platform::TheScreen().BeginErrorText(); }
    ~ErrorLines() { platform::TheScreen().EndErrorText(); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;
};

} // namespace term
