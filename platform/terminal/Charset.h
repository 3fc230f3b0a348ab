#pragma once
// Linux text at the edges: files written on Linux come in as UTF-8 (or, from
// DOS, as CP437 bytes); text going out to Linux is in the character set of
// the user's locale. The mailbox files themselves stay CP437.

#include <string>
#include <string_view>

namespace platform {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF). With cutEnd, a sequence broken off by the
// end of the bytes (a line cut at its length limit) does not count against it.
bool IsUtf8(std::string_view bytes, bool cutEnd = false);
// UTF-8 text in CP437: a character CP437 lacks becomes its usual ASCII
// transliteration (EUR for the euro sign), "?" where there is none; a
// sequence broken off at the end is dropped.
std::string Utf8ToCp437(std::string_view utf8);

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), read
// from the environment each time.
std::string LocaleCodeset();
bool IsUtf8Codeset(std::string_view codeset);
// CP437 text in the given character set: each glyph as itself where the set
// has it, otherwise the ASCII stand-in the terminal shows for it.
std::string Cp437ToCharset(std::string_view cp437, const std::string& codeset);

} // namespace platform
