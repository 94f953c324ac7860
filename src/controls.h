// controls: the player's five controls, as the keyboard and the game
// controllers hold them.
//
// This is where the threads meet for the controls. On the main thread the
// window procedure hands every key (HandleKey) and every controller press
// and release (SetControllerControl) here, which sets the lock-free
// PlayerControls of globals.h; a control is on while either source holds
// it. Once a cycle the game thread copies them into the player's ship
// (TakePlayerControls, before the pilots), so the main thread never touches
// an object record.
#pragma once

#include <cstdint>
#include <string>

#include "globals.h"

// A key event of the main window (WM_CHAR's parameters): a key of a control
// sets or clears it, whether or not the player's ship lives (a key released
// while it is an explosion must not stay down for the next ship).
void HandleKey(std::uint32_t Parm1, std::uint32_t Parm2);
// A controller's press (Down 1) or release (0) of control Control, as
// WM_GAMECONTROLLER reports it; an unknown control is ignored.
void SetControllerControl(std::uint32_t Control, int Down);

// Whether a key's code matches KeyCode: letters in either case, so a
// player who presses f with Caps Lock on does not find the game dead.
bool KeyMatches(std::uint16_t Code, int KeyCode);
// Whether the key is one of the five controls' keys.
bool KeyIsControl(std::uint16_t Code);

// The name of the key that gives Code ("Up arrow", "Space", "f"), or ""
// for a code no key gives.
std::string KeyCodeName(int Code);

// How many times a control has gone down, by key or controller, since the
// start of the run; the game thread compares it to see a press (one that
// was released again before it looked is still counted).
unsigned ControlPressCount();

// Nothing held by either source (the start of a run); PlayerControls
// itself is left to the caller.
void ForgetHeldControls();

// Game thread: copies PlayerControls into the ship while it is a ship
// (every cycle, before the pilots, so auto play still rewrites them).
void TakePlayerControls(ObjectStruct* Ship);
