#pragma once
// The text of one header field. A loaded message's fields are views of the
// bytes its load read, which live as long as the ring; a field anything
// assigns holds text of its own. Sixteen bytes, with nothing on the heap
// for a loaded message, so that a message of a few short lines costs little
// beside its own bytes.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace store {

class FieldText {
public:
    FieldText() = default;
    // Every text given is copied: a caller's string may end before the field.
    FieldText(std::string_view text) { Assign(text); }
    FieldText(const std::string& text) : FieldText(std::string_view(text)) {}
    FieldText(const char* text) : FieldText(std::string_view(text)) {}
    // A copy holds text of its own, so that the views of a message are only
    // ever the ones its load made, all into the one buffer.
    FieldText(const FieldText& other) : FieldText(other.view()) {}
    FieldText(FieldText&& other) noexcept : data_(other.data_), size_(other.size_), kept_(other.kept_) {
        other.Forget();
    }
    // A view of bytes that must outlive it: only a load makes one.
    static FieldText Kept(std::string_view bytes) {
        FieldText field;
        field.data_ = bytes.data();
        field.size_ = Size(bytes.size());
        field.kept_ = true;
        return field;
    }
    ~FieldText() { Release(); }

    FieldText& operator=(const FieldText& other) { return Assign(other.view()); }
    FieldText& operator=(FieldText&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = other.data_;
            size_ = other.size_;
            kept_ = other.kept_;
            other.Forget();
        }
        return *this;
    }
    FieldText& operator=(std::string_view text) { return Assign(text); }
    FieldText& operator=(const std::string& text) { return Assign(text); }
    FieldText& operator=(const char* text) { return Assign(text); }

    operator std::string_view() const noexcept { return view(); }
    std::string_view view() const noexcept { return {data_, size_}; }
    std::string str() const { return std::string(view()); }
    const char* data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
    void clear() noexcept {
        Release();
        Forget();
    }
    // Still the view its load made, in the bytes it read.
    bool IsKept() const noexcept { return kept_; }

    // Against anything that is a text, another field too: taken exactly, so
    // that no reversed form of the comparison is as good a match.
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const FieldText& field, const Text& text) noexcept {
        return field.view() == std::string_view(text);
    }
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    friend auto operator<=>(const FieldText& field, const Text& text) noexcept {
        return field.view() <=> std::string_view(text);
    }
    friend std::ostream& operator<<(std::ostream& out, const FieldText& field) { return out << field.view(); }

private:
    static uint32_t Size(size_t size) {
        if (size > UINT32_MAX) throw std::length_error("header field too long");
        return static_cast<uint32_t>(size);
    }
    FieldText& Assign(std::string_view text) {
        // The text may be this field's own: the new copy is made first.
        char* copy = nullptr;
        const uint32_t size = Size(text.size());
        if (size > 0) {
            copy = std::allocator<char>().allocate(size);
            std::memcpy(copy, text.data(), size);
        }
        Release();
        data_ = copy;
        size_ = size;
        kept_ = false;
        return *this;
    }
    void Release() noexcept {
        if (!kept_ && data_) std::allocator<char>().deallocate(const_cast<char*>(data_), size_);
    }
    void Forget() noexcept {
        data_ = nullptr;
        size_ = 0;
        kept_ = false;
    }

    const char* data_ = nullptr;   // owned (allocated for size_) unless kept_
    uint32_t size_ = 0;
    bool kept_ = false;
};

} // namespace store
