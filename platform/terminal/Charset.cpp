#include "platform/terminal/Charset.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <optional>

#include "platform/base/Cp437.h"

namespace platform {
namespace {

// One iconv conversion, closed when it goes.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted; nullopt when a character has no form in
    // the target set. A sequence broken off at the end is dropped; with
    // replaceInvalid an unconvertible character becomes "?" instead.
    std::optional<std::string> Convert(std::string_view in, bool replaceInvalid) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        std::array<char, 1024> buffer;
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        while (left > 0) {
            char* dst = buffer.data();
            size_t room = buffer.size();
            size_t r = ::iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
            if (r != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            if (errno == EINVAL) break;   // broken off at the end
            if (!replaceInvalid) return std::nullopt;
            out += '?';
            // Over the lead byte and its continuation bytes.
            ++src, --left;
            while (left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) ++src, --left;
        }
        return out;
    }

private:
    iconv_t cd_;
};

// The length of the UTF-8 sequence a lead byte opens, 0 for no lead byte.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The bytes that may follow the lead byte as its first continuation: the
// narrower ranges rule out overlong forms, surrogates and values too high.
bool SecondByteFits(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return (second & 0xC0) == 0x80;
    }
}

std::string GlyphUtf8(uint8_t byte) {
    std::string glyph;
    AppendUtf8(glyph, Cp437ToUnicode(byte));
    return glyph;
}

using CharsetTable = std::array<std::string, 256>;

CharsetTable BuildTable(const std::string& codeset) {
    CharsetTable table;
    Converter exact(codeset.c_str(), "UTF-8");
    Converter translit((codeset + "//TRANSLIT").c_str(), "UTF-8");
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const std::string glyph = GlyphUtf8(byte);
        std::optional<std::string> text;
        if (exact.ok()) text = exact.Convert(glyph, false);
        if (!text || text->empty()) {
            char standIn = Cp437ToAscii(byte);
            // The terminal's stand-ins for rules and boxes; a letter is
            // better served by the set's own transliteration.
            if (standIn == '?' && translit.ok()) text = translit.Convert(glyph, true);
            if (!text || text->empty()) text = std::string(1, standIn);
        }
        table[b] = *text;
    }
    return table;
}

} // namespace

bool IsUtf8(std::string_view bytes, bool cutEnd) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        int length = SequenceLength(lead);
        if (length == 0) return false;
        for (int k = 1; k < length; ++k) {
            if (i + k >= bytes.size()) return cutEnd;
            auto b = static_cast<unsigned char>(bytes[i + k]);
            if (k == 1 ? !SecondByteFits(lead, b) : (b & 0xC0) != 0x80) return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string Utf8ToCp437(std::string_view utf8) {
    static Converter converter("IBM437//TRANSLIT", "UTF-8");
    if (!converter.ok()) {
        // No converter installed: keep ASCII, the rest unknown.
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            auto lead = static_cast<unsigned char>(utf8[i]);
            int length = std::max(SequenceLength(lead), 1);
            out += lead < 0x80 ? static_cast<char>(lead) : '?';
            i += static_cast<size_t>(length);
        }
        return out;
    }
    return *converter.Convert(utf8, true);
}

std::string LocaleCodeset() {
    // Asked of a locale object of its own: the program's global locale is
    // not touched, and headless runs never set it.
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!locale) return "ANSI_X3.4-1968";
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
}

bool IsUtf8Codeset(std::string_view codeset) {
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "utf-8" || codeset == "UTF8";
}

std::string Cp437ToCharset(std::string_view cp437, const std::string& codeset) {
    std::string out;
    out.reserve(cp437.size());
    if (IsUtf8Codeset(codeset)) {
        for (unsigned char c : cp437) AppendUtf8(out, Cp437ToUnicode(c));
        return out;
    }
    static std::map<std::string, CharsetTable> tables;
    auto it = tables.find(codeset);
    if (it == tables.end()) it = tables.emplace(codeset, BuildTable(codeset)).first;
    for (unsigned char c : cp437) out += it->second[c];
    return out;
}

} // namespace platform
