// Loading SDL2 at run time (see sdl_library.h).
#include "sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace sdl {

#define TYRVANE_SDL_DEFINE(Name) decltype(&::SDL_##Name) Name = nullptr;
TYRVANE_SDL_FUNCTIONS(TYRVANE_SDL_DEFINE)
#undef TYRVANE_SDL_DEFINE

namespace {

// The library's name for its ABI, as the package installs it.
constexpr const char* LIBRARY = "libSDL2-2.0.so.0";

std::once_flag Once;
bool Loaded = false;
std::string Why;

// dlsym gives an object pointer; POSIX guarantees it converts to the
// function's pointer, which a copy of its bytes does without a cast.
template <typename FunctionPointer>
bool Find(void* Library, const char* Name, FunctionPointer& Function) {
    static_assert(sizeof(FunctionPointer) == sizeof(void*));
    void* Symbol = dlsym(Library, Name);
    if (Symbol == nullptr) {
        Why = std::string(LIBRARY) + " has no " + Name;
        return false;
    }
    std::memcpy(&Function, &Symbol, sizeof Function);
    return true;
}

void LoadOnce() {
    void* Library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (Library == nullptr) {
        const char* Error = dlerror();
        Why = Error != nullptr ? Error : LIBRARY;
    } else {
        bool All = true;
#define TYRVANE_SDL_FIND(Name) All = All && Find(Library, "SDL_" #Name, Name);
        TYRVANE_SDL_FUNCTIONS(TYRVANE_SDL_FIND)
#undef TYRVANE_SDL_FIND
        Loaded = All;
    }
    if (!Loaded) std::fprintf(stderr, "tyrvane: no sound and no game controllers: %s\n", Why.c_str());
}

}  // namespace

bool Load() {
    std::call_once(Once, LoadOnce);
    return Loaded;
}

const char* LoadError() { return Why.c_str(); }

}  // namespace sdl
