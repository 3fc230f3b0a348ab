/*
 * Looks up the stored parameters by numbers from 1 to ParamCount(); 0 gives an empty text.
 */
#include "frame/Program.h"

namespace frame {

std::string ParamStr(int index) {
    if (index < 1 || index > static_cast<int>(Params.size())) return {};
    return Params[static_cast<size_t>(index - 1)];
}

int ParamCount() { return static_cast<int>(Params.size()); }

} // namespace frame
