#include "frame/FatalError.h"

namespace frame {

void FatalError(int code, std::string_view text) { throw FatalExit{code, std::string(text)}; }

} // namespace frame
