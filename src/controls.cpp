// The player's controls: keys, controllers and their hand-over to the ship.
#include "controls.h"

#include "platform/gamecontroller.h"
#include "platform/window.h"

#include <string>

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

// The names of keys, for the texts that tell the player which key does
// what: a code means little to most people. The scan codes are those the
// window layer gives the keys without a character (PC set 1).
namespace {

struct ScanCodeName {
    int Scan;
    const char* Name;
};

constexpr ScanCodeName ScanCodeNames[] = {
    {0x1d, "Ctrl"},       {0x2a, "Shift"},       {0x37, "Print Screen"}, {0x38, "Alt"},
    {0x3a, "Caps Lock"},  {0x3b, "F1"},          {0x3c, "F2"},           {0x3d, "F3"},
    {0x3e, "F4"},         {0x3f, "F5"},          {0x40, "F6"},           {0x41, "F7"},
    {0x42, "F8"},         {0x43, "F9"},          {0x44, "F10"},          {0x45, "Num Lock"},
    {0x46, "Scroll Lock"}, {0x47, "Home"},       {0x48, "Up arrow"},     {0x49, "Page Up"},
    {0x4b, "Left arrow"}, {0x4c, "Clear"},       {0x4d, "Right arrow"},  {0x4f, "End"},
    {0x50, "Down arrow"}, {0x51, "Page Down"},   {0x52, "Insert"},       {0x53, "Delete"},
    {0x57, "F11"},        {0x58, "F12"},         {0x5b, "Super"},        {0x5d, "Menu"},
};

}  // namespace

std::string KeyCodeName(int Code) {
    switch (Code) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab";
    case 0x0d: return "Enter";
    case 0x1b: return "Escape";
    case 0x20: return "Space";
    case 0x7f: return "Delete";
    default: break;
    }
    if (Code >= 0x01 && Code <= 0x1a) return std::string("Ctrl+") + static_cast<char>('A' + Code - 1);
    if ((Code > 0x20 && Code < 0x7f) || (Code >= 0xa1 && Code <= 0xff)) return std::string(1, static_cast<char>(Code));
    if ((Code & 0xff) == 0)
        for (const ScanCodeName& Row : ScanCodeNames)
            if (Row.Scan << 8 == Code) return Row.Name;
    return "";
}


// Presses of any control, counted so that a press and release between two
// looks of the game thread is still seen.
static Relaxed<unsigned> ControlPresses{0};

unsigned ControlPressCount() { return ControlPresses; }

static void SetControl(InputSource Source, std::uint32_t Control, int Down) {
    if (Control >= NUM_CONTROLS) return;
    if (Down != 0 && Holds[Source][Control] == 0) ControlPresses = ControlPresses + 1u;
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
