#pragma once
// Every change of file attributes goes through a control text such as
// "-a+rh"; the attributes the file had before are returned.

#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

inline constexpr uint8_t AttrReadOnly = 0x01;
inline constexpr uint8_t AttrHidden = 0x02;
inline constexpr uint8_t AttrSystem = 0x04;
inline constexpr uint8_t AttrArchive = 0x20;

uint8_t ApplyAttrSpec(std::string_view spec, const std::string& path);

} // namespace frame
