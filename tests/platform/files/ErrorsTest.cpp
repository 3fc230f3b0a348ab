// The words and numbers a failure is shown with.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

#include "platform/files/Errors.h"

namespace platform {
namespace {

// The DOS number stays (scripts and users know it), the system's words
// follow it, in English whatever the locale.
TEST(ErrorsTest, ADosNumberComesWithTheSystemsWords) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(DosErrorText(ENOSPC), "39: No space left on device");
    EXPECT_EQ(DosErrorText(EACCES), "5: Permission denied");
    EXPECT_EQ(DosErrorText(ENOENT, "/no/such/dir/file"), "3: No such file or directory");
    EXPECT_EQ(SystemWords(EIO), "Input/output error");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ErrorsTest, AnUnexpectedFailureKeepsItsErrnoAndPath) {
    try {
        RaiseIoFailure(ENOSPC, "/srv/mail/ANN");
    } catch (const IoFailure& failure) {
        EXPECT_EQ(failure.Code, 39);
        EXPECT_EQ(failure.Err, ENOSPC);
        EXPECT_EQ(failure.Path, "/srv/mail/ANN");
        return;
    }
    ADD_FAILURE() << "nothing raised";
}

} // namespace
} // namespace platform
