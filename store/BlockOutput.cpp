#include "store/BlockOutput.h"

namespace store {
namespace {

// Big enough that the system calls do not count, small beside any mailbox
// that matters: the memory a rewrite adds to the ring's stays bounded.
constexpr size_t BlockSize = 256 * 1024;
constexpr size_t MostPieces = 1024;
// Kept bytes fewer than this are copied into the text instead: the system
// moves a gathered write's pieces one by one, and a piece of a few lines
// costs it more than the copy (a mailbox of short messages has three a
// message).
constexpr size_t SmallestKeptPiece = 512;

} // namespace

BlockOutput::BlockOutput(platform::FileReplacement& file) : file_(file) {
    text_.reserve(BlockSize + 4096);
    pieces_.reserve(MostPieces + 2);
    views_.reserve(MostPieces + 2);
}

void BlockOutput::CloseText() {
    if (text_.size() == textClosed_) return;
    pieces_.push_back({nullptr, textClosed_, text_.size() - textClosed_});
    pending_ += text_.size() - textClosed_;
    textClosed_ = text_.size();
}

void BlockOutput::Kept(std::string_view bytes) {
    // Bytes that follow the last kept ones where they stand (the messages of
    // a load lie one after another) lengthen that piece.
    const bool follows = text_.size() == textClosed_ && !pieces_.empty() && pieces_.back().Data &&
                         pieces_.back().Data + pieces_.back().Size == bytes.data();
    if (follows) {
        pieces_.back().Size += bytes.size();
    } else if (bytes.size() < SmallestKeptPiece) {
        text_.append(bytes);
        return;
    } else {
        CloseText();
        pieces_.push_back({bytes.data(), 0, bytes.size()});
    }
    pending_ += bytes.size();
}

void BlockOutput::MessageDone() {
    if (pending_ + (text_.size() - textClosed_) >= BlockSize || pieces_.size() >= MostPieces) Flush();
}

void BlockOutput::Flush() {
    CloseText();
    views_.clear();
    // The text's place is known only now that it has stopped growing.
    for (const Piece& piece : pieces_)
        views_.push_back(piece.Data ? std::string_view(piece.Data, piece.Size)
                                    : std::string_view(text_).substr(piece.Offset, piece.Size));
    file_.Write(views_);
    written_ += pending_;
    pending_ = 0;
    pieces_.clear();
    text_.clear();
    textClosed_ = 0;
}

} // namespace store
