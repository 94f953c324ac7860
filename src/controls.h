// controls: the ships' controls as people hold them (the keyboard and the
// game controllers), and the one value per cycle in which they reach the
// game: CycleInput, a ShipInput for each ship.
//
// This is where the threads meet for the controls. On the main thread the
// window procedure hands every key (HandleKey) and every controller press
// and release (SetControllerControl) here, which sets the lock-free
// PlayerControls (the green ship's) and SecondPlayerControls (the red
// ship's) of globals.h; a control is on while either source holds it. Once
// a cycle the game thread reads both into one CycleInput (HeldCycleInput),
// and the cycle copies that into the ships (ApplyShipInput), so the main
// thread never touches an object record. A recording or a network peer
// would hand the cycle the same value instead of HeldCycleInput's.
#pragma once

#include <cstdint>
#include <string>

#include "globals.h"
#include "platform/gamecontroller.h"

// The five controls of a ship for one cycle, one bit each.
using ShipControls = std::uint8_t;
constexpr ShipControls SHIP_FIRE = 1u << 0;
constexpr ShipControls SHIP_ROTATE_CCW = 1u << 1;
constexpr ShipControls SHIP_ROTATE_CW = 1u << 2;
constexpr ShipControls SHIP_SHIELD = 1u << 3;
constexpr ShipControls SHIP_THRUST = 1u << 4;

// The ships of a cycle's input: the green ship is the player's
// (PlayerShip), the red one the enemy (EnemyShip).
enum ShipSide : int { GREEN_SHIP = 0, RED_SHIP = 1, NUM_SHIPS = 2 };

struct ShipInput {
    ShipControls Controls = 0;
};
// What steers the ships in one cycle.
struct CycleInput {
    ShipInput Ship[NUM_SHIPS];
};

// Who flies the red ship. The main thread sets it (Game menu); the game
// thread reads it once a cycle. With the second player the red ship takes
// the second player's controls and the pilot never touches it, unless auto
// play flies both ships.
enum EnemyFlyer : int { ENEMY_AUTOMATIC_PILOT = 0, ENEMY_SECOND_PLAYER = 1 };
extern Relaxed<EnemyFlyer> EnemyFlownBy;
// Whether the second player flies the red ship now: chosen, and auto play
// (which flies both ships) off.
bool SecondPlayerFliesRedShip();

// The second player's key codes in the order of PlayerControl (main thread;
// desktop preferences, set at start-up and by their dialog).
extern int SecondPlayerKeyCodes[NUM_CONTROLS];
// Those the preferences hold until the player changes them: W fire, A and D
// turn, Q shield, S thrust.
void UseDefaultSecondPlayerKeys();
// The first player's, from the scenario (KeyCodeFire ...), in the same order.
int FirstPlayerKeyCode(std::uint32_t Control);
// The name of a control as the key dialogs call it ("Fire Shells").
const char* ControlName(std::uint32_t Control);

// A key event of the main window (WM_CHAR's parameters): a key of a control
// sets or clears it, whether or not the ship lives (a key released while it
// is an explosion must not stay down for the next ship). The first player's
// keys come first: a key that is also the second player's is the first
// player's. The second player's keys press only while the second player
// flies the red ship; they always release.
void HandleKey(std::uint32_t Parm1, std::uint32_t Parm2);
// A controller's press (Down 1) or release (0) of control Control for the
// ship Side, as WM_GAMECONTROLLER reports it; an unknown one is ignored.
void SetControllerControl(int Side, std::uint32_t Control, int Down);

// Whether a key's code matches KeyCode: letters in either case, so a
// player who presses f with Caps Lock on does not find the game dead.
bool KeyMatches(std::uint16_t Code, int KeyCode);
// Whether two key codes stand for the same key (either matches the other).
bool SameKey(int A, int B);
// Whether the key is a control's key: one of the first player's five, or,
// while the second player flies, one of the second player's.
bool KeyIsControl(std::uint16_t Code);

// The name of the key that gives Code ("Up arrow", "Space", "f"), or ""
// for a code no key gives.
std::string KeyCodeName(int Code);

// How many times a control has gone down, by key or controller, since the
// start of the run; the game thread compares it to see a press (one that
// was released again before it looked is still counted).
unsigned ControlPressCount();

// Nothing held by any source (the start of a run); PlayerControls and
// SecondPlayerControls themselves are left to the caller.
void ForgetHeldControls();

// Game thread. What the people hold now, for this cycle.
CycleInput HeldCycleInput();
// A ship's controls as they stand in its record.
ShipControls ShipControlsOf(const ObjectStruct& Ship);
// Copies a ship's input into it while it is a ship.
void ApplyShipInput(ObjectStruct* Ship, ShipInput Input);
// The green ship takes what the people hold for it (tests, and the cycle's
// step before auto play rewrote it).
void TakePlayerControls(ObjectStruct* Ship);
// Holds Controls in PlayerControls as the keys would.
void SetPlayerControls(ShipControls Controls);
