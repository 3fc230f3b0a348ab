#pragma once
// The attribute test of the address search, which runs once for every
// candidate file of the mail directory.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Same result as GetDosAttributes, with a single read of the extended
// attribute for every value of ordinary size.
std::optional<uint8_t> SearchDosAttributes(const std::string& path);

} // namespace platform
