#include "platform/files/DosAttrib.h"

#include <cerrno>
#include <functional>
#include <sys/xattr.h>

#include "platform/files/MailDirAt.h"

namespace platform {
namespace {

constexpr uint32_t ValidAttrib = 0x1;
constexpr uint16_t WrittenVersion = 5;

// Where the parts of a stored value lie.
struct StoredValue {
    std::string_view Text;   // the leading text, without its NUL
    bool Binary = false;     // a version header and a struct follow the text
    size_t HeaderOffset = 0; // version and union level (2 x u16)
    size_t StructOffset = 0; // valid flags (u32), attribute word (u32), ...
};

size_t AlignUp(size_t offset, size_t to) { return (offset + to - 1) / to * to; }

uint16_t ReadU16(std::string_view s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) |
                                 static_cast<uint8_t>(s[at + 1]) << 8);
}

uint32_t ReadU32(std::string_view s, size_t at) {
    return static_cast<uint32_t>(ReadU16(s, at)) |
           static_cast<uint32_t>(ReadU16(s, at + 2)) << 16;
}

void AppendU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void AppendU32(std::string& out, uint32_t v) {
    AppendU16(out, static_cast<uint16_t>(v & 0xFFFF));
    AppendU16(out, static_cast<uint16_t>(v >> 16));
}

void WriteU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PadTo(std::string& out, size_t to) { out.resize(AlignUp(out.size(), to), '\0'); }

std::optional<uint32_t> ParseHexText(std::string_view text) {
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text.substr(2)) {
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

std::string HexText(uint32_t value) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), Digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + digits;
}

// Splits a stored value into its parts; nullopt when it is not a form we read.
std::optional<StoredValue> Parse(std::string_view value) {
    StoredValue parsed;
    const size_t nul = value.find('\0');
    const bool onlyPadding = nul != std::string_view::npos && value.size() < AlignUp(nul + 1, 2) + 4 &&
                             value.find_first_not_of('\0', nul) == std::string_view::npos;
    if (nul == std::string_view::npos || onlyPadding) {
        // The bare text form; a missing terminator or NUL padding is forgiven.
        parsed.Text = value.substr(0, nul);
        if (!ParseHexText(parsed.Text)) return std::nullopt;
        return parsed;
    }
    parsed.Text = value.substr(0, nul);
    parsed.Binary = true;
    parsed.HeaderOffset = AlignUp(nul + 1, 2);
    if (parsed.HeaderOffset + 4 > value.size()) return std::nullopt;
    const uint16_t version = ReadU16(value, parsed.HeaderOffset);
    if (version < 3 || version > 5) return std::nullopt;
    parsed.StructOffset = AlignUp(parsed.HeaderOffset + 4, 4);
    if (parsed.StructOffset + 8 > value.size()) return std::nullopt;
    return parsed;
}

std::string FreshValue(uint32_t attr) {
    std::string out(2, '\0'); // empty text and its padding
    AppendU16(out, WrittenVersion);
    AppendU16(out, WrittenVersion); // union level
    PadTo(out, 4);
    AppendU32(out, ValidAttrib);
    AppendU32(out, attr);
    out.append(8, '\0'); // creation time unknown
    return out;
}

// The stored value of path; on failure nullopt with the reason in error.
// A symbolic link is never followed: anyone can put one in the mail
// directory in place of a mailbox, and the attributes of the file it points
// to are not this program's to change (a link itself holds none).
std::optional<std::string> ReadXattr(const std::string& path, int& error) {
    // Samba's values are 24 bytes: one call reads them; a larger value asks
    // for its size first.
    char small[256];
    const ssize_t read = at::GetXattr(path, DosAttribXattrName, small, sizeof small);
    if (read >= 0) return std::string(small, static_cast<size_t>(read));
    if (errno != ERANGE) {
        error = errno;
        return std::nullopt;
    }
    for (;;) {
        const ssize_t size = at::GetXattr(path, DosAttribXattrName, nullptr, 0);
        if (size < 0) {
            error = errno;
            return std::nullopt;
        }
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t got = at::GetXattr(path, DosAttribXattrName, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return value;
        }
        if (errno != ERANGE) { // ERANGE: it grew in between, ask again
            error = errno;
            return std::nullopt;
        }
    }
}

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// The stored value, empty when the file has none (or its file system keeps
// none); nullopt when the file is missing or its value cannot be read.
std::optional<std::string> StoredValueOf(const std::string& path, int* failure = nullptr) {
    int error = 0;
    auto value = ReadXattr(path, error);
    if (!value && (error == ENODATA || Unsupported(error))) value.emplace();
    if (!value && failure) *failure = error;
    return value;
}

// Stores attr as the attribute byte of a file whose stored value is Value.
bool Store(const std::string& path, const std::string& value, uint8_t attr) {
    const uint32_t word = DecodeDosAttrib(value).value_or(0);
    if ((word & 0xFF) == attr) return true; // nothing to change
    const std::string updated = EncodeDosAttrib(value, (word & ~0xFFu) | attr);
    return at::SetXattr(path, DosAttribXattrName, updated.data(), updated.size()) == 0;
}

uint8_t AttributeByte(const std::string& value) {
    return static_cast<uint8_t>(DecodeDosAttrib(value).value_or(0) & 0xFF);
}

} // namespace

std::optional<uint32_t> DecodeDosAttrib(std::string_view value) {
    const auto parsed = Parse(value);
    if (!parsed) return std::nullopt;
    if (!parsed->Binary) return ParseHexText(parsed->Text);
    if ((ReadU32(value, parsed->StructOffset) & ValidAttrib) == 0) return 0u;
    return ReadU32(value, parsed->StructOffset + 4);
}

std::string EncodeDosAttrib(std::string_view existing, uint32_t attr) {
    const auto parsed = existing.empty() ? std::nullopt : Parse(existing);
    if (!parsed) return FreshValue(attr);
    const bool hexText = ParseHexText(parsed->Text).has_value();
    std::string out = hexText ? HexText(attr) : std::string(parsed->Text);
    out.push_back('\0');
    if (!parsed->Binary) return out;
    PadTo(out, 2);
    out.append(existing.substr(parsed->HeaderOffset, 4));
    PadTo(out, 4);
    const size_t structAt = out.size();
    out.append(existing.substr(parsed->StructOffset));
    WriteU32(out, structAt, ReadU32(existing, parsed->StructOffset) | ValidAttrib);
    WriteU32(out, structAt + 4, attr);
    return out;
}

std::optional<uint8_t> GetDosAttributes(const std::string& path, int* error) {
    const auto value = StoredValueOf(path, error);
    if (!value) return std::nullopt;
    return AttributeByte(*value);
}

bool SetDosAttributes(const std::string& path, uint8_t attr) {
    const auto value = StoredValueOf(path);
    return value && Store(path, *value, attr);
}

std::optional<uint8_t> ChangeDosAttributes(const std::string& path, const std::function<uint8_t(uint8_t)>& change) {
    const auto value = StoredValueOf(path);
    if (!value) return std::nullopt;
    const uint8_t found = AttributeByte(*value);
    Store(path, *value, change(found));
    return found;
}

bool CopyDosAttrib(const std::string& from, const std::string& to) {
    int error = 0;
    const auto value = ReadXattr(from, error);
    if (!value) return error == ENODATA || Unsupported(error);
    return at::SetXattr(to, DosAttribXattrName, value->data(), value->size()) == 0;
}

bool UserXattrsSupported(const std::string& directory) {
    // With its "/" the directory's own name is followed to the directory.
    const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    if (at::GetXattr(dir, DosAttribXattrName, nullptr, 0) >= 0) return true;
    return !Unsupported(errno);
}

} // namespace platform
