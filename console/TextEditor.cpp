/*
 * Edits a list of text lines on the full screen, with a title bar just below the last line.
 * EditText draws the lines, then loops: EditLine works within the current line and returns an
 * action, and the helper for that action changes the list, the screen and EditorState together.
 * These must stay in step, since later cursor moves and edits rely on LineNo, Current and
 * LineCount.
 */
#include "console/TextEditor.h"

#include <iterator>
#include <string>

#include "console/FieldEditor.h"
#include "console/LineEditor.h"
#include "platform/terminal/TermIo.h"

namespace console {
namespace {

constexpr size_t MaxTextLength = 80;
constexpr int MaxJoinedLength = 78;
const std::string_view Rule = "\xC4";   // single horizontal line
constexpr std::string_view BarEnd = " Press ESCAPE when finished";

void WriteBar(uint8_t savedAttr) {
    std::string_view title = std::string_view(EditTitle).substr(0, MaxTextLength);
    // Both forms fill 52 cells before BarEnd's 27 and so end at column 79: a 10-letter title takes
    // 12 with its blanks and leaves a run of 40.
    int run = 50;
    if (title.empty()) {
        term::Write(Replicate(2, Rule));
    } else {
        SetReverseAttr();
        term::Write(" ");
        term::Write(title);
        term::Write(" ");
        term::SetTextAttr(savedAttr);
        run -= static_cast<int>(title.size());
    }
    term::Write(Replicate(run, Rule));
    term::Write(BarEnd);
}

// The limit leaves a cell for the end marker EditLine adds: 40 and 38 characters join, 40 and 39
// do not.
bool FitsJoined(const std::string& a, const std::string& b) {
    return static_cast<int>(a.size() + b.size()) <= MaxJoinedLength;
}

void Up(EditorState& s) {
    if (s.LineNo > 1) {
        --s.LineNo;
        --s.Current;
    }
}

void Down(EditorState& s) {
    if (std::next(s.Current) != s.Lines.end()) {
        ++s.Current;
        ++s.LineNo;
    }
}

void JoinWithPrevious(EditorState& s) {
    if (s.LineNo <= 1 || !FitsJoined(std::prev(s.Current)->Text, s.Current->Text)) return;
    --s.LineNo;
    auto removed = s.Current--;
    // Taken before the texts merge, so that the cursor lands on the join point.
    s.WantedColumn = static_cast<int>(s.Current->Text.size()) + 1;
    // Works on the cursor's row, which is still that of the removed line, so it must come before
    // the GotoXY.
    term::DelLine();
    term::GotoXY(s.WantedColumn, s.LineNo);
    term::Write(removed->Text);
    s.Current->Text += removed->Text;
    s.Lines.erase(removed);
    --s.LineCount;
}

void JoinWithNext(EditorState& s) {
    auto next = std::next(s.Current);
    if (next == s.Lines.end() || !FitsJoined(s.Current->Text, next->Text)) return;
    // The join point is just after Current's text, where its end marker stood.
    term::GotoXY(static_cast<int>(s.Current->Text.size()) + 1, s.LineNo);
    term::Write(next->Text);
    term::GotoXY(1, s.LineNo + 1);
    term::DelLine();
    s.Current->Text += next->Text;
    s.Lines.erase(next);
    --s.LineCount;
}

void DeleteLine(EditorState& s) {
    if (!s.Current->Text.empty()) DeletedLine = s.Current->Text.substr(0, MaxTextLength);
    // The last line is emptied, not erased, so the list keeps at least one line and Current stays
    // valid.
    if (std::next(s.Current) == s.Lines.end()) {
        term::GotoXY(1, s.LineNo);
        term::ClrEol();
        s.Current->Text.clear();
    } else {
        term::DelLine();
        s.Current = s.Lines.erase(s.Current);
        --s.LineCount;
    }
}

void InsertLine(EditorState& s, bool fromDeleted) {
    store::MessageLine line;
    if (fromDeleted) {
        line.Text = DeletedLine;
    } else {
        // The new line takes the part before the cursor and goes in above, while Current keeps the
        // rest: "hello world" split at column 7 gives "hello " and "world".
        std::string& rest = s.Current->Text;
        size_t cut = std::min(rest.size(), static_cast<size_t>(s.WantedColumn - 1));
        line.Text = rest.substr(0, cut);
        rest.erase(0, cut);
        term::GotoXY(1, s.LineNo);
        term::Write(rest);
        term::ClrEol();
    }
    term::GotoXY(1, s.LineNo);
    term::InsLine();
    term::Write(line.Text);
    s.Lines.insert(s.Current, std::move(line));
    ++s.LineNo;
    s.WantedColumn = 1;
    ++s.LineCount;
}

// Empty lines at the end are dropped; a text of one empty line is no text.
void TidyEnd(store::LineList& lines) {
    while (lines.size() > 1 && lines.back().Text.empty()) lines.pop_back();
    if (lines.size() == 1 && lines.front().Text.empty()) lines.clear();
}

} // namespace

void EditText(store::LineList& head) {
    EditorState s{head, head.begin()};
    s.SavedAttr = term::TextAttr();
    term::ClrScr();
    if (head.empty()) head.emplace_back();

    // Rows and lines must agree: lines beyond the screen's share are kept
    // aside unseen and put back after the edited ones.
    store::LineList heldBack;
    if (head.size() > static_cast<size_t>(MaxBodyLines))
        heldBack.splice(heldBack.end(), head, std::next(head.begin(), MaxBodyLines), head.end());

    for (const auto& line : head) {
        ++s.LineCount;
        term::GotoXY(1, s.LineCount);
        term::Write(line.Text);
    }
    term::GotoXY(1, s.LineCount + 1);
    WriteBar(s.SavedAttr);

    // Set only now, because for an empty list the earlier begin() was its end, not the line added
    // since.
    s.Current = head.begin();
    // The held-back lines return first, so that TidyEnd sees the real end of the text.
    auto finish = [&] {
        head.splice(head.end(), heldBack);
        TidyEnd(head);
    };
    // A hangup leaves EditLine before its own trim, with the end marker still on the current line,
    // hence the TrimEnd in the handler.
    try {
        for (LineAction action = LineAction::None; action != LineAction::Finish;) {
            action = EditLine(s);
            switch (action) {
            case LineAction::Up: Up(s); break;
            case LineAction::Down: Down(s); break;
            case LineAction::JoinWithPrevious: JoinWithPrevious(s); break;
            case LineAction::JoinWithNext: JoinWithNext(s); break;
            case LineAction::DeleteLine: DeleteLine(s); break;
            case LineAction::InsertLine: InsertLine(s, false); break;
            case LineAction::InsertDeleted: InsertLine(s, true); break;
            case LineAction::None: case LineAction::Finish: break;
            }
        }
    } catch (const platform::Hangup&) {
        // The user has gone: leave the text as ESCAPE would have.
        TrimEnd(s.Current->Text);
        finish();
        throw;
    }
    finish();
}

} // namespace console
