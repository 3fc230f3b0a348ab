#pragma once
// The shell's function numbers, the limits of its texts, and its request and
// reply buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netware {

inline constexpr uint8_t LockModeCall = 0xC6;
inline constexpr uint8_t ConnectionNumberCall = 0xDC;
inline constexpr uint8_t MessageCall = 0xE1;         // message services
inline constexpr uint8_t BinderyCall = 0xE3;         // bindery and server services
inline constexpr uint8_t LogFileCall = 0xEB;
inline constexpr uint8_t ClearFileCall = 0xED;

inline constexpr size_t MaxNameLength = 48;
inline constexpr size_t MaxTextLength = 55;
inline constexpr size_t MaxConnections = 100;

// A buffer whose length word, low byte first, counts the bytes after it.

inline std::vector<uint8_t> ShellBuffer(uint16_t length) {
    std::vector<uint8_t> buffer(length + 2u, 0);
    buffer[0] = static_cast<uint8_t>(length & 0xFF);
    buffer[1] = static_cast<uint8_t>(length >> 8);
    return buffer;
}

} // namespace netware
