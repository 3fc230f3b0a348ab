#pragma once
// Included once by each program's main. Under AddressSanitizer a
// set-group-ID run can neither read its options (its /proc entries belong
// to root) nor have its leaks checked (the checker must trace the process,
// which the kernel forbids for it): leak checking is off for such runs.

#if defined(__SANITIZE_ADDRESS__)
#define MAIL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAIL_ASAN 1
#endif
#endif

#ifdef MAIL_ASAN
#include <unistd.h>

extern "C" const char* __asan_default_options() {
    return ::getegid() != ::getgid() ? "detect_leaks=0" : "";
}
#endif
