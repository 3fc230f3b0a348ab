#pragma once
// The names of transfer copies: eight hex digits and an extension, so that a
// copy can never be taken for a mailbox or a list, whatever its attributes.

#include <string>
#include <string_view>

namespace delivery {

inline constexpr std::string_view TransferExtension = ".TMF";

// A fresh random name: eight upper-case hex digits and Extension.
std::string GenerateFileName(std::string_view extension);
// Whether Name has the form GenerateFileName gives with TransferExtension.
bool IsGeneratedTransferName(std::string_view name);
// Creates a new empty file Directory + a generated name, exclusively; the
// full path, or empty when no such file could be made.
std::string CreateGeneratedFile(const std::string& directory, std::string_view extension);
// Whether Name (from a message's transfer field) names a transfer copy (see
// Accept.cpp): only such a file is ever read, held or deleted.
bool IsTransferCopy(const std::string& name);
// Everything after the last "/" of Path.
std::string BareFileName(std::string_view path);
// The name a transferred file is offered under, where the message has room
// for Room characters of it: a longer name keeps its extension (1 to 4
// characters after the last full stop) and its stem is cut, so that
// report-2026.txt does not arrive as a file without a type.
std::string OfferedTransferName(std::string_view name, size_t room);

} // namespace delivery
