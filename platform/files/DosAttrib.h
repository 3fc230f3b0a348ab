#pragma once
// DOS file attributes kept in the extended attribute user.DOSATTRIB, in the
// layout Samba uses for the same purpose, so that a mail directory exported by
// Samba shows DOS and Windows clients the attributes this system sets.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint8_t AttrReadOnly = 0x01;
inline constexpr uint8_t AttrHidden = 0x02;
inline constexpr uint8_t AttrSystem = 0x04;
inline constexpr uint8_t AttrArchive = 0x20;

// Name of the extended attribute that carries the attributes.
inline constexpr const char* DosAttribXattrName = "user.DOSATTRIB";

// The attribute word of a stored value: either the bare hex text ("0x23") or
// versions 3, 4 and 5 of the binary form. nullopt for anything else.
// A binary value whose attribute word is not marked valid gives 0.
std::optional<uint32_t> DecodeDosAttrib(std::string_view value);

// The value to store for the attribute word attr. An existing value that
// decodes keeps everything else (creation time, other valid flags, trailing
// bytes); only its attribute word, the word's valid flag and a "0x.." hex text
// change. Without a usable existing value (empty = none) a version 5 value is
// built with only the attribute word valid.
std::string EncodeDosAttrib(std::string_view existing, uint32_t attr);

// The file's attribute byte: 0 when it carries no (or no readable) value,
// nullopt when the file does not exist or its attributes cannot be read.
// Error, when given, receives the errno of a failure.
std::optional<uint8_t> GetDosAttributes(const std::string& path, int* error = nullptr);

// Stores attr as the file's attribute byte, keeping the higher bits of the
// stored attribute word. False on failure; never creates the file.
bool SetDosAttributes(const std::string& path, uint8_t attr);

// Reads the attribute byte once, stores Change(byte) when that differs, and
// returns the byte read; nullopt (nothing changed) when the file does not
// exist or its attributes cannot be read. A failed store is not reported.
std::optional<uint8_t> ChangeDosAttributes(const std::string& path, const std::function<uint8_t(uint8_t)>& change);

// Gives To the stored value of From as it is (creation time and all), so that
// a file replacing another keeps what Samba stored beside the attributes.
// Nothing happens when From has no value; false when copying failed.
bool CopyDosAttrib(const std::string& from, const std::string& to);

// False when the file system holding directory refuses user extended
// attributes. Any other outcome of the probe (including a missing directory)
// counts as supported: the probe cannot tell, and other checks report those.
bool UserXattrsSupported(const std::string& directory);

} // namespace platform
