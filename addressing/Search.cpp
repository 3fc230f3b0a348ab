#include "addressing/Expansion.h"

#include <optional>
#include <unordered_map>

#include "frame/Program.h"
#include "netware/NetWare.h"
#include "platform/files/Addressing.h"
#include "platform/files/Directory.h"
#include "platform/files/DosAttrib.h"

namespace addressing {
namespace {

// A listing of the mail directory, with the addressable regular files by
// their match key once a word without wildcards asks for one.
struct Listing {
    std::vector<platform::DirEntry> Entries;
    std::unordered_map<std::string, std::vector<size_t>> ByKey;   // listing order
    bool Keyed = false;

    const std::vector<size_t>& Named(std::string_view word) {
        if (!Keyed) {
            for (size_t i = 0; i < Entries.size(); ++i)
                if (Entries[i].Regular && AddressableName(Entries[i].Name)) ByKey[MatchKey(Entries[i].Name)].push_back(i);
            Keyed = true;
        }
        static const std::vector<size_t> none;
        const auto found = ByKey.find(MatchKey(word));
        return found == ByKey.end() ? none : found->second;
    }
};

// The listing shared by the searches of one address list; taken at the
// first of them.
std::optional<Listing> sharedListing;
int sharingScopes = 0;

// Transfer copies carry the system attribute; a file that vanished since
// the listing is no addressee either.
bool Addressee(const std::string& name) {
    const auto attr = platform::SearchDosAttributes(frame::MailDir + name);
    return attr && !(*attr & platform::AttrSystem);
}

} // namespace

OneListing::OneListing() {
    if (sharingScopes++ == 0) sharedListing.reset();
}

OneListing::~OneListing() {
    if (--sharingScopes == 0) sharedListing.reset();
}

std::vector<std::string> SearchMailDir(std::string_view word) {
    std::vector<std::string> found;
    if (sharingScopes > 0) {
        if (!sharedListing) sharedListing = Listing{platform::ListDirectory(frame::MailDir), {}, false};
        // A plain name is looked up, not matched against every entry: a
        // list of many names over a large directory.
        if (!IsNamePattern(word)) {
            for (size_t i : sharedListing->Named(word))
                if (Addressee(sharedListing->Entries[i].Name)) found.push_back(sharedListing->Entries[i].Name);
            return found;
        }
    }
    const std::vector<platform::DirEntry> ownListing =
        sharingScopes > 0 ? std::vector<platform::DirEntry>{} : platform::ListDirectory(frame::MailDir);
    for (const auto& entry : sharingScopes > 0 ? sharedListing->Entries : ownListing) {
        // A symbolic link could lead out of the mail directory: only regular
        // files themselves are addressees.
        if (entry.Regular && MatchesWord(word, entry.Name) && Addressee(entry.Name)) found.push_back(entry.Name);
    }
    return found;
}

bool LoggedOn(std::string_view name) {
    if (!netware::NetWarePresent()) return false;
    // Works whether or not the list carries its count byte in front: a
    // connection number is never 0.
    const auto list = netware::UserConnections(name);
    return !list.empty() && list.front() != 0;
}

} // namespace addressing
