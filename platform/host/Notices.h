#pragma once
// Notice lines on users' terminals, as write(1) puts them there: only on a
// live session's terminal that its user lets others write to (mesg y), and
// never as anything but plain text.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Host.h"

namespace platform {

inline constexpr size_t NoticeTextLimit = 55;
// The helper is killed when it takes longer: a notice never holds up its sender.
inline constexpr std::chrono::milliseconds NoticeHelperLimit{2000};

// A session record's line that names a file right below /dev or in one of
// its folders: not empty, not absolute, no "." or ".." component.
bool TerminalLineIsPlain(std::string_view line);

// What a notice puts on a terminal: CR LF, the text (its first 55 bytes,
// from CP437 into UTF-8, with every control character removed, C1
// controls included) and a bell.
std::string NoticeBytes(std::string_view cp437Text);

// Writes Bytes to the terminal of each connection (a slot of Records, 1 to
// 255) whose record is live and whose terminal is a character device owned
// by the record's user, of group tty and group-writable. OnlyUid: only the
// records of that user. A terminal is opened without becoming the
// controlling one and without waiting, and one that does not take the whole
// notice at once is skipped. Returns how many terminals took it.
int WriteNotices(const std::vector<SessionRecord>& records, std::span<const uint8_t> connections,
                 std::string_view bytes, std::optional<uint32_t> onlyUid);

// The notice helper of an installed program (in the package's lib/dirmail,
// found from the program's own bin folder) or of a build tree (beside the
// program); never looked up in PATH.
std::optional<std::string> NoticeHelperPath();

// Runs Program with Args, no environment and /dev/null as its standard
// files; kills it after Limit. Its exit status, or -1.
int RunHelper(const std::string& program, const std::vector<std::string>& args, std::chrono::milliseconds limit);

} // namespace platform
