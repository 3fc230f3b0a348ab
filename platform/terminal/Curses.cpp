#include "platform/terminal/Curses.h"

#include <dlfcn.h>
#include <memory>

namespace platform {
namespace {

struct LibraryClose {
    void operator()(void* handle) const { ::dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryClose>;

struct LoadedCurses {
    LibraryHandle Handle;
    CursesCalls Calls;
    std::string Why;   // empty once loaded
};

// The dlerror text of the last failure, or what stands in for it.
std::string LoaderWords(const char* fallback) {
    const char* words = ::dlerror();
    return words ? words : fallback;
}

LoadedCurses Load() {
    LoadedCurses loaded;
    ::dlerror();
    // Bound at once, as the program itself is: a library that lacks a call
    // fails here, not in the middle of a drawing. Never unloaded: curses'
    // own state (terminal descriptions, the screens) stays where it is
    // until the process ends, the handle's close notwithstanding.
    loaded.Handle.reset(::dlopen(CursesLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!loaded.Handle) {
        loaded.Why = LoaderWords("it could not be opened");
        return loaded;
    }
    // The symbols are looked up in the library and the ones it needs
    // (tigetstr and the variables may stand in its terminal-info part).
    auto find = [&](const char* name) -> void* {
        if (!loaded.Why.empty()) return nullptr;
        ::dlerror();
        void* symbol = ::dlsym(loaded.Handle.get(), name);
        if (!symbol) loaded.Why = LoaderWords((std::string(name) + " is missing").c_str());
        return symbol;
    };
    CursesCalls& calls = loaded.Calls;
#define DIRMAIL_CURSES_FIND(name) calls.name = reinterpret_cast<decltype(calls.name)>(find(#name));
    DIRMAIL_CURSES_CALLS(DIRMAIL_CURSES_FIND)
#undef DIRMAIL_CURSES_FIND
    calls.StdscrVar = static_cast<WINDOW**>(find("stdscr"));
    calls.ColorsVar = static_cast<int*>(find("COLORS"));
    calls.ColorPairsVar = static_cast<int*>(find("COLOR_PAIRS"));
    if (!loaded.Why.empty()) loaded.Handle.reset();
    return loaded;
}

} // namespace

const CursesCalls* LoadCurses(std::string& why) {
    static const LoadedCurses loaded = Load();
    why = loaded.Why;
    return loaded.Handle ? &loaded.Calls : nullptr;
}

} // namespace platform
