/*
 * Copies a file in blocks, either into a named destination or into a pending file whose final name
 * the caller gives it later. Both functions report through netware::LockHeld instead of a return
 * value: it starts false, turns true once a block is written, and goes back to false when a read,
 * a write or the size limit fails the copy. An empty source therefore counts as a failed copy.
 * What a failed copy leaves at the destination is removed or discarded before the function
 * returns.
 */
#include <array>
#include <optional>

#include "delivery/Deliver.h"
#include "delivery/Highlight.h"
#include "frame/AttrSpec.h"
#include "netware/NetWare.h"
#include "platform/files/BlockIo.h"
#include "platform/files/Files.h"
#include "platform/files/PendingFile.h"
#include "platform/host/Privilege.h"
#include "platform/terminal/TermIo.h"

namespace delivery {
namespace {

// One dot is shown per block: with full reads a 10,000-byte file goes as 4096, 4096 and 1808
// bytes, three dots.
constexpr size_t BlockSize = 4096;

void ReportWriteError(const std::string& destination) {
    term::ErrorLines error;
    term::Lf();
    term::Cr();
    term::Write("An error occurred while writing to ");
    WriteHighlighted(destination);
    term::Lf();
    term::Cr();
    term::WriteLn();
}

// Copies block after block until a read gives nothing more. A failing read
// fails the copy: a fragment must never count as the whole file.
template <typename Destination>
void CopyBlocks(platform::BlockReader& source, Destination& destination, const std::string& name, uint64_t limit) {
    std::array<char, BlockSize> block;
    uint64_t copied = 0;
    for (;;) {
        long n = source.Read(block.data(), block.size());
        if (n < 0) {
            netware::LockHeld = false;
            return;
        }
        if (n == 0) return;
        copied += static_cast<uint64_t>(n);
        // Tested before the write, so the block that passes the limit is never written; a file of
        // exactly limit bytes still goes through.
        if (copied > limit) {
            term::ErrorLines error;
            term::Lf();
            term::Cr();
            term::Write("The file is larger than a transfer may carry (" + std::to_string(limit >> 20) + " MB).");
            term::Lf();
            term::Cr();
            term::WriteLn();
            netware::LockHeld = false;
            return;
        }
        if (destination.Write({block.data(), static_cast<size_t>(n)}) != 0) {
            ReportWriteError(name);
            netware::LockHeld = false;
            return;
        }
        term::Write(".");
        netware::LockHeld = true;
    }
}

} // namespace

void CopyFileData(const std::string& source, const std::string& destination, UsersFile users) {
    netware::LockHeld = false;
    platform::BlockReader reader;
    bool sourceOpen = false;
    {
        // The user's rights last only to the end of this block, so they cover this open and not
        // that of the destination.
        std::optional<platform::UserRights> user;
        if (users == UsersFile::Source) user.emplace();
        sourceOpen = reader.Open(source) == 0;
    }
    platform::BlockWriter writer;
    bool destinationOpen = false;
    {
        std::optional<platform::UserRights> user;
        if (users == UsersFile::Destination) user.emplace();
        destinationOpen = writer.Open(destination, platform::BlockWriter::Mode::Write) == 0;
    }
    const bool limited = users == UsersFile::Source && platform::PrivateRun();
    if (sourceOpen && destinationOpen)
        CopyBlocks(reader, writer, destination, limited ? PrivateTransferLimit : UINT64_MAX);
    // A destination that could not be opened is left alone: nothing of this copy is in it.
    if (destinationOpen) {
        // Closing can be the first to report a failed write; the LockHeld test keeps an earlier
        // failure from being reported twice.
        if (writer.Close() != 0 && netware::LockHeld) {
            ReportWriteError(destination);
            netware::LockHeld = false;
        }
        if (!netware::LockHeld) {
            std::optional<platform::UserRights> user;
            if (users == UsersFile::Destination) user.emplace();
            frame::ApplyAttrSpec("-rhsa", destination);
            platform::RemoveFile(destination);
        }
    }
    reader.Close();
    term::Lf();
    term::Cr();
    term::WriteLn();
}

void ReceiveFileData(const std::string& source, platform::PendingFile& destination, const std::string& shown) {
    netware::LockHeld = false;
    platform::BlockReader reader;
    if (reader.Open(source) == 0) CopyBlocks(reader, destination, shown, UINT64_MAX);
    reader.Close();
    if (!netware::LockHeld) {
        platform::UserRights user;
        destination.Discard();
    }
    term::Lf();
    term::Cr();
    term::WriteLn();
}

} // namespace delivery
