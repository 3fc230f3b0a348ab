/*
 * Hands out the version text that the build sets by macro.
 */
#include "platform/host/PackageVersion.h"

#ifndef DIRMAIL_PACKAGE_VERSION
#error "the build defines DIRMAIL_PACKAGE_VERSION"
#endif

namespace platform {

std::string_view PackageVersion() { return DIRMAIL_PACKAGE_VERSION; }

} // namespace platform
