/*
 * Lets the user switch the flags of the message being composed with single keys, then runs the
 * file dialogs that F and T call for. The letters on offer are worked out once, and the labels,
 * the YES/NO column and the key check all go by them. The labels are drawn once; the loop repaints
 * only the settings before it waits for a key, and ENTER ends it.
 */
#include <array>

#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/FieldEditor.h"
#include "delivery/Compose.h"
#include "delivery/Dialogs.h"
#include "netware/NetWare.h"
#include "platform/terminal/TermIo.h"
#include "store/Ring.h"

namespace delivery {
namespace {

struct FlagLine {
    char Letter;
    int Row;
    const char* Label;
};

constexpr std::array<FlagLine, 7> FlagLines{{
    {'A', 7, "Recipient must Answer ."},
    {'P', 9, "Recipient must Print. ."},
    {'R', 11, "Recorded delivery . . ."},
    {'I', 13, "Immediate message . . ."},
    {'L', 15, "Lock out edit/copy. . ."},
    {'F', 17, "Read message from file."},
    {'T', 19, "Transfer a file . . . ."},
}};

// The labels fill columns 1 to 23 and their key hints start at 33, so the five characters of YES
// or NO fit in 25 to 29.
constexpr int ChoiceColumn = 25;

void DrawFlagsScreen(const std::string& allowed) {
    term::ClrScr();
    term::GotoXY(1, 2);
    console::SetReverseAttr();
    term::Write(" Message to " + addressing::AddressText + " ");
    console::SetNormalAttr();
    term::GotoXY(1, 5);
    term::Write("Current setting of flags for this message:");
    for (const FlagLine& line : FlagLines) {
        if (allowed.find(line.Letter) == std::string::npos) continue;
        term::GotoXY(1, line.Row);
        term::Write(std::string(line.Label) + std::string(9, ' ') + "Press \"" + line.Letter + "\" to change");
        if (line.Letter == 'L') {
            term::GotoXY(1, 16);
            term::Write(console::Replicate(51, "\xC4"));
        }
    }
    term::GotoXY(1, 22);
    term::Write("Press ENTER when satisfied with your choices. ");
}

} // namespace

// Both words are padded to five characters, so either one fully covers the other.
void ShowYesNo(bool on) {
    console::SetReverseAttr();
    term::Write(on ? " YES " : "  NO ");
    console::SetNormalAttr();
}

// The flag letters this dialog offers for the message being composed.
std::string AllowedFlags(bool copying) {
    std::string allowed = "ALPR";
    if (netware::NetWarePresent()) allowed += 'I';
    if (!copying) allowed += 'F';
    if (addressing::AddresseeCount == 1) allowed += 'T';
    return allowed;
}

void ChooseMessageFlags(bool copying) {
    store::Message& message = store::Current();
    const std::string allowed = AllowedFlags(copying);
    // T may be left from when there was one addressee; no longer on offer, it could not be
    // switched off by key and would still open the transfer dialog below.
    if (addressing::AddresseeCount != 1) message.Flags.Remove('T');
    DrawFlagsScreen(allowed);
    for (;;) {
        for (const FlagLine& line : FlagLines) {
            if (allowed.find(line.Letter) == std::string::npos) continue;
            term::GotoXY(ChoiceColumn, line.Row);
            ShowYesNo(message.Flags.Has(line.Letter));
        }
        term::GotoXY(46, 22);
        int key = term::ReadKey();
        if (key == 13) break;
        // An extended key is one key: its scan code must not pass for a letter.
        if (key == 0) {
            term::ReadKey();
            continue;
        }
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        // The range is tested before the cast, which could turn a larger value into a letter: 321
        // would become 65, an 'A'.
        if (key > 127 || allowed.find(static_cast<char>(key)) == std::string::npos) continue;
        char letter = static_cast<char>(key);
        if (message.Flags.Has(letter)) {
            message.Flags.Remove(letter);
        } else {
            message.Flags.Add(letter);
            if (letter == 'T' || (letter == 'I' && addressing::AddresseeCount == 1)) message.Flags.Add('R');
        }
    }
    // F is only a request to this screen, so it is cleared before the message goes on.
    if (message.Flags.Has('F')) {
        message.Flags.Remove('F');
        ReadFromFileDialog();
    }
    if (message.Flags.Has('T')) TransferDialog();
}

} // namespace delivery
