/*
 * Each function here throws a FatalExit instead of ending the process, so destructors still run on
 * the way up to the handler.
 */
#include "frame/FatalError.h"

namespace frame {

void FatalError(int code, std::string_view text) { throw FatalExit{code, std::string(text), {}, false}; }

void FatalError(int code, std::string_view text, std::string_view hint) {
    throw FatalExit{code, std::string(text), std::string(hint), false};
}

void EndWithStatus(int code) { throw FatalExit{code, {}, {}, true}; }

} // namespace frame
