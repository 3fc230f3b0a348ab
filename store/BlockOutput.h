#pragma once
// The rewritten mailbox on its way to the file in bounded blocks: text made
// for it collects in one block, lines kept from a load are written from
// where they stand, and both go out together in gathered writes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/Files.h"

namespace store {

class BlockOutput {
public:
    explicit BlockOutput(platform::FileReplacement& file);
    // Where new text goes, after everything given so far.
    std::string& Text() { return text_; }
    // Bytes that stay where they are until the next Flush.
    void Kept(std::string_view bytes);
    // Writes out once a block's worth has gathered.
    void MessageDone();
    void Flush();
    uint64_t Written() const { return written_; }

private:
    struct Piece {
        const char* Data;   // none: Size bytes of the text from Offset
        size_t Offset;
        size_t Size;
    };
    void CloseText();
    platform::FileReplacement& file_;
    std::string text_;
    size_t textClosed_ = 0;   // text up to here is in Pieces
    size_t pending_ = 0;      // bytes not yet written
    std::vector<Piece> pieces_;
    std::vector<std::string_view> views_;
    uint64_t written_ = 0;
};

} // namespace store
