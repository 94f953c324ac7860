// SDL2, loaded when the sound or the game controllers first want it rather
// than with the program.
//
// Linked in, SDL brings some thirty libraries of its own (sound servers,
// codecs, Wayland, DRM) that the loader maps and relocates before main,
// which delays the window by several milliseconds; the sound starts only
// once the window is shown, so SDL can wait for it. A system without SDL
// then simply has no sound and no game controllers.
//
// Only the functions the wave device and the game controllers call; each is
// SDL's own, reached through a pointer. The pointers are set once, by the
// first Load on whichever thread, and only read after it has returned true.
#pragma once

#include <SDL.h>

namespace sdl {

// Loads SDL and its functions, once; true when all of them are there. A
// failure is told once on standard error, and LoadError says why.
bool Load();
const char* LoadError();

#define TYRVANE_SDL_FUNCTIONS(F)                                                                                \
    F(SetHint) F(InitSubSystem) F(QuitSubSystem) F(GetError) F(GetCurrentAudioDriver) F(OpenAudioDevice)   \
    F(CloseAudioDevice) F(PauseAudioDevice) F(GetAudioDeviceStatus) F(PollEvent) F(GameControllerOpen)      \
    F(GameControllerClose) F(GameControllerGetJoystick) F(GameControllerGetButton) F(GameControllerGetAxis) \
    F(JoystickInstanceID)

#define TYRVANE_SDL_DECLARE(Name) extern decltype(&::SDL_##Name) Name;
TYRVANE_SDL_FUNCTIONS(TYRVANE_SDL_DECLARE)
#undef TYRVANE_SDL_DECLARE

}  // namespace sdl
