#include "addressing/Expansion.h"

#include <algorithm>
#include <optional>

#include "addressing/ListExpansion.h"
#include "frame/Program.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/TermIo.h"

namespace addressing {
namespace {

// A name left out is an addressee not served: a script must see it among
// the errors.
void ReportTableFull(const std::string& name, bool leftOut) {
    std::optional<term::ErrorLines> error;
    if (leftOut) error.emplace();
    term::Write(frame::PadLeft(name, 8));
    term::Write(" exceeds maximum ");
    term::WriteNum(MaxAddressees);
    term::Write(" addressees.");
    term::Bell();
    term::WriteLn();
}

} // namespace

void ExpandAddressList(std::string_view text) {
    const OneListing listing;   // the lists it names share it too
    // Only the blank separates words; a tab is part of a word.
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return;
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        if (!ExpandAddressWord(word)) {
            term::ErrorLines error;
            term::Write("Addressee, \"");
            term::Write(word);
            term::WriteLn("\", is not known to the mail system.");
            UnknownAddressee = true;
        }
        pos = end;
    }
}

bool ExpandAddressWord(std::string_view word) {
    word = word.substr(0, MaxWordLength);
    const bool loggedOnWord = word == "**" && netware::NetWarePresent();
    const bool listWord = !word.empty() && word.front() == '$';

    const auto names = SearchMailDir(word);
    if (names.empty()) return false;
    for (const auto& name : names) {
        if (listWord && name.front() == '$') {
            ExpandDistList(name);
        } else if (AddresseeCount >= MaxAddressees) {
            const bool wanted = name != frame::UserId && !(loggedOnWord && !LoggedOn(name));
            const bool leftOut = wanted && !std::binary_search(AddresseeTable.begin() + 1,
                                                               AddresseeTable.begin() + AddresseeCount + 1, name);
            if (leftOut) DroppedAddressees.insert(name);
            ReportTableFull(name, leftOut);
        } else if (name == frame::UserId || (loggedOnWord && !LoggedOn(name))) {
            // The sender never mails himself; "**" wants only those logged on.
        } else {
            InsertName(name);
        }
    }
    return true;
}

} // namespace addressing
