// The player's controls: keys, controllers and their hand-over to the ship.
#include "controls.h"

#include "platform/gamecontroller.h"
#include "platform/window.h"

// What the keyboard and the game controllers hold of each control; a
// control is on while either holds it. Main thread only.
enum InputSource { KEYBOARD, CONTROLLER };
static int Holds[2][NUM_CONTROLS];

static int FoldLetter(int C) { return C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C; }

bool KeyMatches(std::uint16_t Code, int KeyCode) {
    return Code == KeyCode || (KeyCode < 256 && FoldLetter(Code & 0xff) == FoldLetter(KeyCode));
}

// The controls in the order of PlayerControl; the keyboard and a game
// controller set the same ones.
static Relaxed<int> PlayerControlState::* const ControlFields[NUM_CONTROLS] = {
    &PlayerControlState::Fire, &PlayerControlState::RotateCCW, &PlayerControlState::RotateCW,
    &PlayerControlState::Shield, &PlayerControlState::Thrust,
};
static const int* const ControlKeyCodes[NUM_CONTROLS] = {
    &KeyCodeFire, &KeyCodeRotateCCW, &KeyCodeRotateCW, &KeyCodeShield, &KeyCodeThrust,
};

bool KeyIsControl(std::uint16_t Code) {
    for (const int* KeyCode : ControlKeyCodes)
        if (KeyMatches(Code, *KeyCode)) return true;
    return false;
}

static void SetControl(InputSource Source, std::uint32_t Control, int Down) {
    if (Control >= NUM_CONTROLS) return;
    Holds[Source][Control] = Down;
    PlayerControls.*ControlFields[Control] = Holds[KEYBOARD][Control] | Holds[CONTROLLER][Control];
}

void HandleKey(std::uint32_t Parm1, std::uint32_t Parm2) {
    const auto Code = static_cast<std::uint16_t>(Parm2 & 0xffff);
    const int Down = (Parm1 & 0xffff & KC_KEYUP) != 0 ? 0 : 1;
    if (KeyMatches(Code, KeyCodeFire)) SetControl(KEYBOARD, CONTROL_FIRE, Down);
    // One key may fire and do one of the others, but never two of them.
    for (std::uint32_t Control = CONTROL_ROTATE_CCW; Control < NUM_CONTROLS; ++Control) {
        if (KeyMatches(Code, *ControlKeyCodes[Control])) {
            SetControl(KEYBOARD, Control, Down);
            break;
        }
    }
}

void SetControllerControl(std::uint32_t Control, int Down) { SetControl(CONTROLLER, Control, Down); }

void ForgetHeldControls() {
    for (int* Source : Holds)
        for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control) Source[Control] = 0;
}

void TakePlayerControls(ObjectStruct* Ship) {
    if (Ship == nullptr || Ship->Kind != SHIP) return;
    Ship->Fire = PlayerControls.Fire;
    Ship->RotateCCW = PlayerControls.RotateCCW;
    Ship->RotateCW = PlayerControls.RotateCW;
    Ship->Shield = PlayerControls.Shield;
    Ship->Thrust = PlayerControls.Thrust;
}
