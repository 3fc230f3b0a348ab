#pragma once
// File services: whole-file reads, exclusive creates, single-write appends,
// durable replacement by rename, and the small queries the program needs.
// Every failure is reported as an errno value, never raised.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileBytes.h"

namespace platform {

struct FileId {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    bool operator==(const FileId&) const = default;
};

struct ReadResult {
    int Error = 0;           // 0 when the file was read
    FileBytes Data;
    FileId Id;
};

enum class FileKind { Missing, Regular, Directory, Other };

FileKind KindOf(const std::string& path);
// 0 when Path can be looked up (following links), else the errno: ENOENT
// or ENOTDIR for nothing there, EACCES for a directory on the way that
// cannot be searched.
int LookUpError(const std::string& path);
bool Exists(const std::string& path);
std::optional<FileId> IdOf(const std::string& path);

// Reads a whole file, only a regular one: a directory, FIFO or device gives
// NotRegularFileError (Errors.h) without ever blocking on it. A file another
// host replaced while it was read (ESTALE) is read again whole.
ReadResult ReadWholeFile(const std::string& path);
// Tests that a regular file can be opened for reading; 0 or errno.
int TryOpenForReading(const std::string& path);

// Creates an empty file only when none exists; 0, EEXIST or another errno.
int CreateExclusive(const std::string& path);
// Appends the bytes with one write, creating the file only when it does not
// exist, never truncating. 0 or errno.
int AppendToFile(const std::string& path, std::string_view data, bool mayCreate = true);

struct Appended {
    int Error = 0;          // 0 when every byte was written
    bool PartLeft = false;  // a failed append left part of its bytes at the end
};
// The same, undone when it fails part-way: the file is cut back to its
// length before the append, as long as its size is still that length plus
// the bytes this call wrote. Otherwise someone else wrote to it meanwhile,
// and the part stays (PartLeft) rather than cutting off their bytes.
Appended AppendWhole(const std::string& path, std::string_view data, bool mayCreate = true);
// Writes Data to TempPath (replacing a leftover of that name), flushes it to
// stable storage, gives it ModeFrom's permissions when that file exists, and
// renames it over Path. On failure TempPath is removed and Path is untouched.
// BeforeRename runs on the finished temporary file (to set its attributes).
int ReplaceFile(const std::string& path, const std::string& tempPath, std::string_view data,
                void (*beforeRename)(const std::string& temp, void* ctx) = nullptr, void* ctx = nullptr);
// The same replacement written piece by piece, so that a large file never
// has to stand in memory whole. The first failure stops the writing and is
// reported by Finish; a replacement not finished removes its temporary file.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();
    // Starts TempPath afresh for Path; 0 or errno.
    int Begin(const std::string& path, const std::string& tempPath);
    void Write(std::string_view data);
    // The pieces in order, gathered into as few system calls as may be.
    void Write(std::span<const std::string_view> pieces);
    // Flushes, renames over Path (BeforeRename first) and flushes the
    // directory; 0 or the first errno of the whole replacement.
    int Finish(void (*beforeRename)(const std::string& temp, void* ctx) = nullptr, void* ctx = nullptr);

private:
    int fd_ = -1;
    int error_ = 0;
    std::string path_, temp_;
};
// Count bytes from Offset of the file Of (for change detection and reading
// appends); nullopt when the name no longer holds that file (replaced, or
// ESTALE from another host's replacement), and the caller reads it whole.
std::optional<FileBytes> ReadRange(const std::string& path, uint64_t offset, uint64_t count, const FileId& of);

int RemoveFile(const std::string& path);
int RenameFile(const std::string& from, const std::string& to);

std::string CurrentDirectory();
int ChangeDirectory(const std::string& path);


} // namespace platform
