#include "addressing/DistLists.h"

#include <cerrno>
#include <optional>

#include "addressing/ListExpansion.h"
#include "addressing/Prompt.h"
#include "console/TextEditor.h"
#include "frame/Program.h"
#include "frame/Shared.h"
#include "frame/Text.h"
#include "netware/NetWare.h"
#include "platform/files/BlockIo.h"
#include "platform/files/Errors.h"
#include "platform/files/Files.h"
#include "platform/terminal/TermIo.h"

namespace addressing {
namespace {

constexpr size_t FileNameLength = 8;
constexpr size_t MaxListLine = 79;
constexpr char CtrlZ = 26;

// The lock of the list being edited, from OpenDistList to SaveDistList.
std::optional<ListLock> OpenListLock;

void TellUser(const std::string& text, bool bell = true) {
    {
        term::ErrorLines error;   // every text told here is a failure
        term::Lf();
        term::Cr();
        term::Write(AddressText + text);
        if (bell) term::Bell();
        term::WriteLn();
    }
    frame::WaitForKey();
}

void GiveUpList() {
    OpenListLock.reset();
    netware::LockHeld = false;
}

std::string ListFileData(const store::LineList& lines) {
    std::string data;
    for (const auto& line : lines) data += line.Text + "\r\n";
    return data;
}

} // namespace

std::string NormalListName(std::string_view typed) {
    std::string name;
    for (char c : frame::StripNameChars(typed))
        if (c != ' ' && c != '$') name += c;
    if (name.empty()) return "$Dist";
    return frame::Cut("$" + name, MaxAddressText);
}

std::string ListPath(std::string_view listName) {
    return frame::MailDir + frame::Cut(frame::UpperCase(listName), FileNameLength);
}

ListText ReadListForEditing(std::string_view data) {
    if (const size_t z = data.find(CtrlZ); z != std::string_view::npos) data = data.substr(0, z);
    ListText text;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) end = data.size();
        std::string_view raw = data.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        pos = end + 1;
        std::string line = frame::StripControlChars(raw);
        if (text.Lines.size() >= static_cast<size_t>(console::MaxBodyLines) || line.size() > MaxListLine) {
            text.Complete = false;
            break;
        }
        text.Lines.push_back({std::move(line)});
    }
    return text;
}

void OpenDistList() {
    AddressText = NormalListName(AddressText);
    const std::string path = ListPath(AddressText);
    OpenListLock.emplace(path);
    if (!OpenListLock->Held()) {
        OpenListLock.reset();
        TellUser(" is locked.  Please try again later.", false);
        netware::LockHeld = false;
        return;
    }
    DistLines.clear();
    auto file = platform::ReadWholeFile(path);
    if (file.Error == ENOENT) return;   // a new list starts empty
    // A symbolic link would bring the file it points to into the mail
    // directory when the list is saved.
    if (file.Error == 0) file.Error = platform::PlainFileError(path);
    if (file.Error != 0) {
        // Editing an empty list would replace the unreadable one on saving.
        GiveUpList();
        TellUser(" cannot be read (error " + platform::DosErrorText(file.Error, path) + ").");
        return;
    }
    auto text = ReadListForEditing(file.Data);
    if (!text.Complete) {
        // Saving only what fits the editor would silently drop the rest.
        GiveUpList();
        TellUser(" is too long to edit here (more than 23 lines or 79 characters).");
        return;
    }
    DistLines = std::move(text.Lines);
    netware::LockHeld = true;
}

void SaveDistList() {
    const std::string path = ListPath(AddressText);
    int err = 0;
    if (DistLines.empty()) {
        err = platform::RemoveFile(path);
        if (err == ENOENT) err = 0;
    } else {
        // A new file flushed and renamed over the old one: a crash or a full
        // disk leaves the old list or the new one, never half of it.
        err = platform::ReplaceFile(path, path + std::string(ListSaveExtension), ListFileData(DistLines));
    }
    DistLines.clear();
    OpenListLock.reset();
    if (err != 0)
        TellUser(" could not be saved (error " + platform::DosErrorText(err, path) +
                 "); the list is unchanged.");
}

} // namespace addressing
