#include <array>

#include "delivery/Deliver.h"
#include "delivery/Highlight.h"
#include "frame/AttrSpec.h"
#include "netware/NetWare.h"
#include "platform/BlockIo.h"
#include "platform/Files.h"
#include "platform/TermIo.h"

namespace delivery {
namespace {

constexpr size_t BlockSize = 4096;

void ReportWriteError(const std::string& destination) {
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
void CopyBlocks(platform::BlockReader& source, platform::BlockWriter& destination, const std::string& name) {
    std::array<char, BlockSize> block;
    for (;;) {
        long n = source.Read(block.data(), block.size());
        if (n < 0) {
            netware::LockHeld = false;
            return;
        }
        if (n == 0) return;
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

void CopyFileData(const std::string& source, const std::string& destination) {
    netware::LockHeld = false;
    platform::BlockReader reader;
    bool sourceOpen = reader.Open(source) == 0;
    platform::BlockWriter writer;
    bool destinationOpen = writer.Open(destination, platform::BlockWriter::Mode::Write) == 0;
    if (sourceOpen && destinationOpen) CopyBlocks(reader, writer, destination);
    if (destinationOpen) {
        if (writer.Close() != 0 && netware::LockHeld) {
            ReportWriteError(destination);
            netware::LockHeld = false;
        }
        if (!netware::LockHeld) {
            frame::ApplyAttrSpec("-rhsa", destination);
            platform::RemoveFile(destination);
        }
    }
    reader.Close();
    term::Lf();
    term::Cr();
    term::WriteLn();
}

} // namespace delivery
