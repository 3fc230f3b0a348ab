#include "frame/AttrSpec.h"

#include "platform/DosAttrib.h"

namespace frame {

uint8_t ApplyAttrSpec(std::string_view spec, const std::string& path) {
    auto found = platform::GetDosAttributes(path);
    if (!found) return 0;   // a missing file: nothing to change, nothing created
    uint8_t attr = *found;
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
        default: continue;
        }
        attr = set ? (attr | bit) : (attr & ~bit);
    }
    platform::SetDosAttributes(path, attr);   // a failure is not reported
    return *found;
}

} // namespace frame
