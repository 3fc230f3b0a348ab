#pragma once
// The virtual 80 x 25 text screen that stands in for the PC's video buffer.
// Every cell holds a CP437 character byte and an attribute byte. A Display
// (a real terminal, plain standard output, or nothing in tests) is told about
// changes; the screen itself never touches a device.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Screen;

// What draws the screen somewhere. All hooks are optional.
class Display {
public:
    virtual ~Display() = default;
    // A glyph landed in a cell through an ordinary write.
    virtual void Glyph(int /*col*/, int /*row*/, uint8_t /*ch*/, uint8_t /*attr*/) {}
    // The cursor now stands on another row than before.
    virtual void RowChanged(int /*row*/) {}
    // A write went on past the end of its row, at the start of the next
    // one: on the screen a new row, in a stream of text the same line.
    virtual void Wrapped(int /*row*/) {}
    // What stands on the cursor's row reports an error.
    virtual void ErrorLine() {}
    virtual void Bell() {}
    // Bring the device up to date (before the program waits for a key).
    virtual void Refresh(const Screen&) {}
};

class Screen {
public:
    static constexpr int Cols = 80;
    static constexpr int Rows = 25;
    static constexpr uint16_t ColourSegment = 0xB800;
    static constexpr uint16_t MonoSegment = 0xB000;

    Screen();

    // The video mode found at start-up: 3 (colour text) or 7 (monochrome).
    int VideoMode() const { return videoMode_; }
    void SetVideoMode(int mode) { videoMode_ = mode; }
    // False when there is no usable text screen (too small a terminal):
    // writes then land in no video buffer, so the screen probe fails.
    bool Usable() const { return usable_; }
    void SetUsable(bool usable) { usable_ = usable; }

    void SetDisplay(Display* display) { display_ = display; }
    Display* GetDisplay() const { return display_; }

    // Cursor, 1-based.
    int WhereX() const { return col_; }
    int WhereY() const { return row_; }
    void GotoXY(int col, int row);

    uint8_t TextAttr() const { return attr_; }
    // The attribute the screen was last cleared in: spaces in it are empty.
    uint8_t ClearAttr() const { return clearAttr_; }
    // Whether PAGE UP and PAGE DOWN mean nothing to the program just now, so
    // that a terminal too short for the screen may use them to show the
    // row it leaves out.
    bool PageKeysFree() const { return pageKeysFree_; }
    void SetPageKeysFree(bool free) { pageKeysFree_ = free; }
    void SetTextAttr(uint8_t attr) { attr_ = attr; }

    // Each byte is drawn as its glyph, whatever its code: text from files can
    // never move the cursor or reach a terminal as a control sequence.
    void Write(std::string_view glyphs);
    // The console's own control characters, for the program's own output.
    void CarriageReturn();
    void LineFeed();
    void Backspace();
    void Bell();
    void NewLine() { CarriageReturn(); LineFeed(); }

    void ClrScr();
    void ClrEol();
    void InsLine();
    void DelLine();

    uint8_t CharAt(int col, int row) const { return cell(col, row)[0]; }
    uint8_t AttrAt(int col, int row) const { return cell(col, row)[1]; }
    // The characters of a row (80 bytes, CP437).
    std::string RowText(int row) const;

    // Direct access to the video memory at a segment, as the screen probe and
    // the screen copies use it. A segment that does not show the console
    // reads as a blank buffer that nothing writes to.
    uint8_t VideoByte(uint16_t segment, int offset) const;
    void CopyFromVideo(uint16_t segment, uint8_t* dest, int count) const;
    void CopyToVideo(uint16_t segment, const uint8_t* src, int count);

    void Refresh() { if (display_) display_->Refresh(*this); }

    // Between these, every row written to (or ended) reports an error; the
    // display decides what that means. They nest.
    void BeginErrorText() { ++errorText_; }
    void EndErrorText() { if (errorText_ > 0) --errorText_; }

private:
    using Cells = std::array<uint8_t, Cols * Rows * 2>;
    uint8_t* cell(int col, int row) { return &cells_[((row - 1) * Cols + (col - 1)) * 2]; }
    const uint8_t* cell(int col, int row) const { return &cells_[((row - 1) * Cols + (col - 1)) * 2]; }
    bool showsSegment(uint16_t segment) const;
    void moveTo(int col, int row);
    void markErrorLine() { if (errorText_ && display_) display_->ErrorLine(); }
    void scrollUp();
    void blankRow(int row);

    Cells cells_{};
    Cells other_{};   // the adapter that does not show the console
    int col_ = 1, row_ = 1;
    uint8_t attr_ = 0x07;
    uint8_t clearAttr_ = 0x07;
    bool pageKeysFree_ = false;
    int videoMode_ = 3;
    bool usable_ = true;
    int errorText_ = 0;
    Display* display_ = nullptr;
};

} // namespace platform
