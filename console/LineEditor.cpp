#include "console/LineEditor.h"

#include <algorithm>
#include <string>

#include "console/FieldEditor.h"
#include "console/TextEditor.h"
#include "platform/terminal/TermIo.h"

namespace console {
namespace {

constexpr int MaxWorkLength = 79;   // 78 characters and the end marker
constexpr size_t MaxLineText = 80;

// Writes the text from Column to its end, but never past the row's end, so
// that screen rows and lines stay in step.
void WriteFrom(const std::string& text, int column) {
    if (column > static_cast<int>(text.size())) return;
    size_t room = static_cast<size_t>(81 - column);
    term::Write(std::string_view(text).substr(static_cast<size_t>(column - 1), room));
}

} // namespace

void TrimEnd(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

LineAction EditLine(EditorState& state) {
    std::string& text = state.Current->Text;
    // The end marker lets the cursor stand after the text and blanks the
    // cell a deletion frees.
    if (text.size() < MaxLineText) text += ' ';
    auto workLength = [&] { return static_cast<int>(text.size()); };

    LineAction action = LineAction::None;
    while (action == LineAction::None) {
        int column = std::min(state.WantedColumn, workLength());
        term::GotoXY(column, state.LineNo);
        int code = ReadEditKey();
        switch (code) {
        case EditKey::Home: state.WantedColumn = 1; break;
        case EditKey::End: state.WantedColumn = 79; break;
        case EditKey::Up: action = LineAction::Up; break;
        case EditKey::Down: action = LineAction::Down; break;
        case EditKey::ClearLine: action = LineAction::DeleteLine; break;
        case EditKey::Left:
            state.WantedColumn = column - 1;
            if (state.WantedColumn < 1) {
                state.WantedColumn = 79;
                action = LineAction::Up;
            }
            break;
        case EditKey::Right:
            state.WantedColumn = column + 1;
            if (state.WantedColumn > workLength()) {
                state.WantedColumn = 1;
                action = LineAction::Down;
            }
            break;
        case EditKey::Del:
            text.erase(static_cast<size_t>(column - 1), 1);
            if (column > workLength()) {
                state.WantedColumn = column;
                action = LineAction::JoinWithNext;
            } else {
                WriteFrom(text, column);
            }
            break;
        case EditKey::Backspace:
            if (column == 1) {
                state.WantedColumn = 1;
                action = LineAction::JoinWithPrevious;
            } else {
                text.erase(static_cast<size_t>(column - 2), 1);
                state.WantedColumn = column - 1;
                term::Bs();
                WriteFrom(text, state.WantedColumn);
            }
            break;
        case EditKey::Restore:
            if (state.LineCount < MaxBodyLines) action = LineAction::InsertDeleted;
            break;
        case EditKey::Enter:
            if (state.LineCount < MaxBodyLines) {
                action = LineAction::InsertLine;
            } else {
                state.WantedColumn = 1;
                action = LineAction::Down;
            }
            break;
        case EditKey::Escape: action = LineAction::Finish; break;
        default:
            if (workLength() >= MaxWorkLength) {
                term::Bell();
            } else {
                text.insert(static_cast<size_t>(column - 1), 1, static_cast<char>(code));
                WriteFrom(text, column);
                state.WantedColumn = column + 1;
            }
            break;
        }
    }
    // After a join with the next line the end marker is already gone, and
    // blanks typed before it belong to the joined text.
    if (action != LineAction::JoinWithNext) TrimEnd(text);
    return action;
}

} // namespace console
