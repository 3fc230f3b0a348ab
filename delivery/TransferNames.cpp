/*
 * Makes random file names of eight hex digits, recognises them again, and shortens offered names
 * to a given length. A clash is settled by the exclusive create, so a random name need not be
 * known to be free beforehand. The random generator is the only state, shared by all calls.
 */
#include "delivery/TransferNames.h"

#include <cerrno>
#include <random>

#include "platform/files/Files.h"

namespace delivery {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string GenerateFileName(std::string_view extension) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name;
    for (int i = 0; i < 8; ++i) name += Digits[digit(Generator())];
    return name + std::string(extension);
}

// The length test comes first and keeps both loops inside the name. Lower case passes too, as in
// 0a1b2c3d.tmf: only the name's side is raised, so TransferExtension itself must stay in upper
// case.
bool IsGeneratedTransferName(std::string_view name) {
    if (name.size() != 8 + TransferExtension.size()) return false;
    for (size_t i = 0; i < 8; ++i)
        if (!IsHexDigit(name[i])) return false;
    for (size_t i = 0; i < TransferExtension.size(); ++i)
        if (UpperAscii(name[8 + i]) != TransferExtension[i]) return false;
    return true;
}

std::string CreateGeneratedFile(const std::string& directory, std::string_view extension) {
    // A name taken meanwhile is simply another try; any other failure will
    // not go away by trying again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Directory must end in "/", since the name is appended to it as it is.
        std::string path = directory + GenerateFileName(extension);
        int err = platform::CreateExclusive(path);
        if (err == 0) return path;
        if (err != EEXIST) return {};
    }
    return {};
}

std::string BareFileName(std::string_view path) {
    auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string OfferedTransferName(std::string_view name, size_t room) {
    if (name.size() <= room) return std::string(name);
    const size_t dot = name.find_last_of('.');
    const size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    // A full stop that begins the name starts no extension (".profile").
    if (dot == 0 || extension < 1 || extension > 4 || extension + 2 > room) return std::string(name.substr(0, room));
    // For report-2026.txt with room 12, dot is 11 and extension 3, so the stem keeps 12 - 3 - 1 =
    // 8 characters: report-2.txt.
    return std::string(name.substr(0, room - extension - 1)) + std::string(name.substr(dot));
}

} // namespace delivery
