/*
 * Keeps copies of the text screen's memory and cursor position, taken straight from the adapter's
 * video segment. The first save or restore runs DetectScreen, which finds that segment by writing
 * a letter through the terminal and looking where it turns up. The result in ScreenAdapter then
 * steers Segment for later copies, until ResetScreenSlots forgets it.
 */
#include "console/ScreenSave.h"

#include <array>
#include <memory>

#include "platform/files/Errors.h"
#include "platform/terminal/TermIo.h"

namespace console {
namespace {

struct Slot {
    // 80 columns by 25 rows, at two bytes a cell for character and attribute, make 4000.
    std::array<uint8_t, 4000> Cells{};
    int Col = 1, Row = 1;
};

// Indexed directly by slot number 1 to 5, so entry 0 stays empty.
std::array<std::unique_ptr<Slot>, 6> slots;
bool initialised = false;

uint16_t Segment() {
    return ScreenAdapter == Adapter::Monochrome ? platform::Screen::MonoSegment : platform::Screen::ColourSegment;
}

Slot& TakeSlot(int n) {
    if (!slots[n]) slots[n] = std::make_unique<Slot>();
    return *slots[n];
}

} // namespace

void DetectScreen() {
    auto& screen = platform::TheScreen();
    ScreenAdapter = Adapter::Undetected;
    uint8_t mono = screen.VideoByte(platform::Screen::MonoSegment, 0);
    uint8_t colour = screen.VideoByte(platform::Screen::ColourSegment, 0);
    // The probe must differ from both cells, or old content would pass for the write: with 'A' and
    // 'B' showing it becomes 'C'.
    char probe = 'A';
    while (probe == mono || probe == colour) ++probe;
    int col = term::WhereX(), row = term::WhereY();
    // The probe is no output of the program's: a headless run must not show it.
    platform::Display* display = screen.GetDisplay();
    screen.SetDisplay(nullptr);
    term::GotoXY(1, 1);
    term::Write(std::string(1, probe));
    if (screen.VideoByte(platform::Screen::MonoSegment, 0) == probe) {
        ScreenAdapter = Adapter::Monochrome;
        term::GotoXY(1, 1);
        term::Write(std::string(1, static_cast<char>(mono)));
    } else if (screen.VideoByte(platform::Screen::ColourSegment, 0) == probe) {
        ScreenAdapter = Adapter::Colour;
        term::GotoXY(1, 1);
        term::Write(std::string(1, static_cast<char>(colour)));
    } else {
        // No adapter saw it: blank it, so the screen shown again after the
        // error carries no stray letter.
        term::GotoXY(1, 1);
        term::Write(" ");
    }
    screen.SetDisplay(display);
    if (ScreenAdapter == Adapter::Undetected) {
        term::ErrorLines error;
        term::WriteLn();
        term::Write("Error : Cannot detect the type of screen in use");
        term::Bell();
        term::WriteLn();
        throw platform::ImmediateExit{255};
    }
    term::GotoXY(col, row);
    // Detection empties the slots, so saving and restoring must run it before TakeSlot, or their
    // reference would dangle.
    for (auto& s : slots) s.reset();
    initialised = true;
}

void SaveScreen(int n) {
    if (n < 1 || n > 5) return;
    if (!initialised) DetectScreen();
    Slot& slot = TakeSlot(n);
    platform::TheScreen().CopyFromVideo(Segment(), slot.Cells.data(), 4000);
    slot.Col = term::WhereX();
    slot.Row = term::WhereY();
}

void RestoreScreen(int n) {
    if (n < 1 || n > 5) return;
    if (!initialised) DetectScreen();
    // A slot that was never saved is created here, so restoring it writes zeros over the screen
    // and homes the cursor.
    Slot& slot = TakeSlot(n);
    platform::TheScreen().CopyToVideo(Segment(), slot.Cells.data(), 4000);
    term::GotoXY(slot.Col, slot.Row);
}

void ResetScreenSlots() {
    for (auto& s : slots) s.reset();
    initialised = false;
    ScreenAdapter = Adapter::Undetected;
}

} // namespace console
