#pragma once
// Environment variables, read through one place.

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> GetEnv(const char* name);

} // namespace platform
