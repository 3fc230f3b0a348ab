#pragma once
// Memory that a file is read into. Nothing fills it before the read (the
// read is the only writer), and a large one comes straight from the system,
// in huge pages where the system gives them, so that reading a large
// mailbox costs a few page faults rather than one per 4 KB.

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

// Gives a mapping of Length bytes back to the system.
struct Unmap {
    size_t Length = 0;
    void operator()(char* at) const;
};

class FileBytes {
public:
    FileBytes() = default;
    // Room for Capacity bytes, none of them set; size 0.
    explicit FileBytes(size_t capacity);
    FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
    FileBytes& operator=(FileBytes&& other) noexcept;

    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    // Makes the pages of a large one resident now, in one call for all of
    // them, and the 2 MB runs of a larger one on several processors at once,
    // so that the read that fills it next does not stop at each page.
    void FaultIn();
    // Keeps the bytes set so far, with room for Capacity in all (moves them).
    void Reserve(size_t capacity);
    // The first Size bytes (at most the capacity) are the data.
    void SetSize(size_t size) { size_ = size < capacity_ ? size : capacity_; }
    void clear() { size_ = 0; }
    std::string_view View() const { return {data_, size_}; }
    operator std::string_view() const { return View(); }
    bool operator==(std::string_view text) const { return View() == text; }

private:
    std::unique_ptr<char[]> heap_;       // a small one
    std::unique_ptr<char, Unmap> map_;   // a large one, mapped from the system
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace platform
