#pragma once
// The version of the installed package, set by the build in one place (the
// project's version). It is shown beside the system's own version text,
// which stays what every stored message carries.

#include <string_view>

namespace platform {

std::string_view PackageVersion();

} // namespace platform
