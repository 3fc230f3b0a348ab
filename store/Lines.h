#pragma once
// Lines of stored text: how the reader splits them and how wide one is.

#include <cstddef>
#include <string_view>

namespace store {

inline constexpr size_t LineWidth = 80;

// The next line of Data from Pos, without its line end (LF, or CR LF; a CR
// just before the buffer's end counts as a cut CR LF). Pos moves past the
// line end; at the end of Data the line is empty and Pos stays. Ctrl-Z
// bytes just before the line end are part of it, not of the line.
std::string_view ReadLine(std::string_view data, size_t& pos);

// Calls Take(line) for every body line of Body, each cut to LineWidth.
template <class Take>
void ForEachBodyLine(std::string_view body, Take take) {
    size_t pos = 0;
    while (pos < body.size()) take(ReadLine(body, pos).substr(0, LineWidth));
}

} // namespace store
