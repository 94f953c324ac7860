// platform game controllers: gamepads as a ship's controls, read through
// SDL on the desktop platform; the null platform has none.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

#include "types.h"

// A game controller changed a control: Parm1 the PlayerControl in its low
// 16 bits and the ship in its high 16 (0 the green ship's, the first
// controller plugged in; 1 the red ship's, the second), Parm2 1 pressed, 0
// released.
enum : std::uint32_t {
    WM_GAMECONTROLLER = 0x0401,
};

// The five controls of a ship, as a controller sets them.
enum PlayerControl : std::uint32_t {
    CONTROL_FIRE,
    CONTROL_ROTATE_CCW,
    CONTROL_ROTATE_CW,
    CONTROL_SHIELD,
    CONTROL_THRUST,
    NUM_CONTROLS,
};

// Starts watching for game controllers: the first one plugged in, now or
// later, is the green ship's, the second the red ship's; a third is not read
// until one of them is pulled out, and then takes its ship. Each posts
// WM_GAMECONTROLLER to the client window, for its ship, when a control it
// works changes, and WM_COMMAND with PauseCommand for its Start button. Controllers are read
// on the main thread at every tick of the client window's timers, before
// the tick's WM_TIMER; while none is plugged in, a new one is looked for
// every 250 ms. Without controller support nothing happens and nothing is
// reported. 1 when watching.
int StartGameControllers(WindowId Client, std::uint32_t PauseCommand);
// Releases every control still held and closes the controllers.
void StopGameControllers();
// Reads the controllers now, as the timer does (tests).
void PollGameControllers();
// Controllers open now (tests).
int GameControllerCount();
