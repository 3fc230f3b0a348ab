// The memory a file is read into: growing it keeps what was read, whether
// it comes from the heap or is mapped (from 1 MB on), and a file read whole
// gives its bytes exactly, also one large enough to be mapped. Faulting
// its pages in beforehand changes nothing of it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"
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

size_t ThreadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(FileBytes, FaultingInKeepsSizeCapacityAndBytes) {
    // A large one is faulted in on several threads, a small one (from the
    // heap) not at all: no thread is made for it.
    for (size_t room : {size_t{100'000}, size_t{64 << 20}}) {
        SCOPED_TRACE(room);
        const std::string text = Pattern(5000);
        FileBytes bytes(room);
        text.copy(bytes.data(), text.size());
        bytes.SetSize(text.size());
        const size_t capacity = bytes.capacity();
        const char* data = bytes.data();
        const size_t threads = ThreadsOfThisProcess();
        bytes.FaultIn();
        if (room < (1 << 20)) {
            EXPECT_EQ(ThreadsOfThisProcess(), threads);
        }
        EXPECT_EQ(bytes.capacity(), capacity);
        EXPECT_EQ(bytes.data(), data);
        EXPECT_EQ(bytes, text);
        std::memset(bytes.data(), 'x', bytes.capacity());
        bytes.SetSize(bytes.capacity());
        EXPECT_EQ(bytes.View().find_first_not_of('x'), std::string_view::npos);
    }
}

} // namespace
} // namespace platform
