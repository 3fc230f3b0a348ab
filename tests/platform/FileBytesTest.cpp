// The memory a file is read into: growing it keeps what was read, whether
// it comes from the heap or is mapped (from 1 MB on), and a file read whole
// gives its bytes exactly, also one large enough to be mapped.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/FileBytes.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace platform {
namespace {

std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    return text;
}

TEST(FileBytes, GrowingKeepsTheBytesFromTheHeapIntoAMapping) {
    const std::string text = Pattern(100'000);
    FileBytes bytes(text.size());
    text.copy(bytes.data(), text.size());
    bytes.SetSize(text.size());
    for (size_t room : {size_t{200'000}, size_t{3 << 20}, size_t{5 << 20}}) {
        bytes.Reserve(room);
        EXPECT_GE(bytes.capacity(), room);
        EXPECT_EQ(bytes, text);
    }
    FileBytes moved = std::move(bytes);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(bytes.empty());
}

TEST(FileBytes, ALargeFileIsReadWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.Slash() + "LARGE";
    const std::string text = Pattern((3 << 20) + 12'345);
    testsupport::WriteFile(path, text);
    ReadResult read = ReadWholeFile(path);
    ASSERT_EQ(read.Error, 0);
    EXPECT_EQ(read.Data.size(), text.size());
    EXPECT_TRUE(read.Data == text);
    EXPECT_EQ(read.Id.Size, text.size());
}

} // namespace
} // namespace platform
