/*
 * Applies a control text to a file's DOS attributes in one pass from left to right, inside the
 * callback that platform::ChangeDosAttributes runs.
 */
#include "frame/AttrSpec.h"

#include "platform/files/DosAttrib.h"

namespace frame {

uint8_t ApplyAttrSpec(std::string_view spec, const std::string& path) {
    // A missing file: nothing to change, nothing created, 0 returned.
    auto found = platform::ChangeDosAttributes(path, [spec](uint8_t attr) {
        // Letters before any sign set their bits, and a sign holds until the next one: "-a+rh"
        // turns 0x20 into 0x03.
        bool set = true;
        for (char c : spec) {
            uint8_t bit = 0;
            switch (c) {
            case '+': set = true; continue;
            case '-': set = false; continue;
            case 'R': case 'r': bit = AttrReadOnly; break;
            case 'H': case 'h': bit = AttrHidden; break;
            case 'S': case 's': bit = AttrSystem; break;
            case 'A': case 'a': bit = AttrArchive; break;
            // Unknown characters are skipped and leave the current sign in force.
            default: continue;
            }
            attr = static_cast<uint8_t>(set ? (attr | bit) : (attr & ~bit));
        }
        return attr;
    });
    return found.value_or(0);
}

} // namespace frame
