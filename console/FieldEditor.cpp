#include "console/FieldEditor.h"

#include <string>

#include "platform/terminal/TermIo.h"

namespace console {
namespace {

constexpr char EndMarker = ' ';

bool EndsField(int code) {
    return code == EditKey::Up || code == EditKey::Enter || code == EditKey::Down;
}

// Puts the caller's attribute back however the field is left (a hangup
// while waiting for a key included).
class AttrKeeper {
public:
    AttrKeeper() : saved_(term::TextAttr()) {}
    ~AttrKeeper() { term::SetTextAttr(saved_); }
    AttrKeeper(const AttrKeeper&) = delete;
    AttrKeeper& operator=(const AttrKeeper&) = delete;
private:
    uint8_t saved_;
};

} // namespace

std::string EditField(int x, int y, int width, const CharSet& allowed, std::string_view initial) {
    initial = initial.substr(0, 80);
    AttrKeeper keeper;

    if (x < 1 || x > 79) x = term::WhereX();
    if (y < 1 || y > 24) y = term::WhereY();
    if (width <= 0 || x + width - 1 > 79) width = 80 - x;

    // Work always ends with the end marker, so the cursor can stand just
    // after the text and a deletion's freed cell is blanked by it.
    std::string work(initial.substr(0, static_cast<size_t>(width)));
    work += EndMarker;
    const std::string startText = work;
    int cursor = static_cast<int>(work.size());   // 1-based position in work
    auto length = [&] { return static_cast<int>(work.size()); };

    SetReverseAttr();
    term::GotoXY(x, y);
    term::Write(work);

    for (;;) {
        // Repaint from the cursor to the box's right edge, never beyond it.
        term::GotoXY(x + cursor - 1, y);
        if (cursor <= width)
            term::Write(std::string_view(work).substr(cursor - 1, static_cast<size_t>(width - cursor + 1)));
        if (width - length() > 0) term::Write(std::string(static_cast<size_t>(width - length()), ' '));
        term::GotoXY(x + cursor - 1, y);

        int code = ReadEditKey();
        switch (code) {
        case EditKey::Home: cursor = 1; break;
        case EditKey::End: cursor = length(); break;
        case EditKey::ClearLine: work = EndMarker; cursor = 1; break;
        case EditKey::Left: if (cursor > 1) --cursor; break;
        case EditKey::Right: if (cursor < length()) ++cursor; break;
        case EditKey::Del: if (cursor < length()) work.erase(cursor - 1, 1); break;
        case EditKey::Backspace:
            if (cursor > 1) work.erase(--cursor - 1, 1);
            break;
        case EditKey::Escape:
            work = startText;
            term::GotoXY(x, y);
            term::Write(work);
            cursor = length();
            break;
        default:
            if (allowed.test(static_cast<size_t>(code)) && length() <= width) {
                work.insert(work.begin() + (cursor - 1), static_cast<char>(code));
                term::Write(std::string(1, static_cast<char>(code)));
                ++cursor;
            }
            break;
        }
        if (EndsField(code)) break;
    }
    work.pop_back();
    return work;
}

} // namespace console
