// The ships' controls: keys, controllers and their hand-over to the ships.
#include "controls.h"

#include <string>

#include "platform/preferences.h"
#include "platform/window.h"

Relaxed<EnemyFlyer> EnemyFlownBy{ENEMY_AUTOMATIC_PILOT};

int SecondPlayerKeyCodes[NUM_CONTROLS] = {
    DESKTOP_PREFERENCE_RANGES[PREF_SECOND_KEY_FIRE].Default,   DESKTOP_PREFERENCE_RANGES[PREF_SECOND_KEY_ROTATE_CCW].Default,
    DESKTOP_PREFERENCE_RANGES[PREF_SECOND_KEY_ROTATE_CW].Default, DESKTOP_PREFERENCE_RANGES[PREF_SECOND_KEY_SHIELD].Default,
    DESKTOP_PREFERENCE_RANGES[PREF_SECOND_KEY_THRUST].Default,
};

bool SecondPlayerFliesRedShip() { return EnemyFlownBy == ENEMY_SECOND_PLAYER && EnableAutoPlay == 0; }

// What the keyboard and the game controllers hold of each control of each
// ship; a control is on while either holds it. Main thread only.
enum InputSource { KEYBOARD, CONTROLLER, NUM_SOURCES };
static int Holds[NUM_SHIPS][NUM_SOURCES][NUM_CONTROLS];

static int FoldLetter(int C) { return C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C; }

bool KeyMatches(std::uint16_t Code, int KeyCode) {
    return Code == KeyCode || (KeyCode < 256 && FoldLetter(Code & 0xff) == FoldLetter(KeyCode));
}

bool SameKey(int A, int B) {
    return KeyMatches(static_cast<std::uint16_t>(A), B) || KeyMatches(static_cast<std::uint16_t>(B), A);
}

// The controls in the order of PlayerControl; the keyboard and a game
// controller set the same ones.
static Relaxed<int> PlayerControlState::* const ControlFields[NUM_CONTROLS] = {
    &PlayerControlState::Fire, &PlayerControlState::RotateCCW, &PlayerControlState::RotateCW,
    &PlayerControlState::Shield, &PlayerControlState::Thrust,
};
static const ShipControls ControlBits[NUM_CONTROLS] = {
    SHIP_FIRE, SHIP_ROTATE_CCW, SHIP_ROTATE_CW, SHIP_SHIELD, SHIP_THRUST,
};
static const int* const FirstKeyCodes[NUM_CONTROLS] = {
    &KeyCodeFire, &KeyCodeRotateCCW, &KeyCodeRotateCW, &KeyCodeShield, &KeyCodeThrust,
};
static PlayerControlState* const ShipControlStates[NUM_SHIPS] = {&PlayerControls, &SecondPlayerControls};

int FirstPlayerKeyCode(std::uint32_t Control) { return Control < NUM_CONTROLS ? *FirstKeyCodes[Control] : 0; }

const char* ControlName(std::uint32_t Control) {
    static const char* const Names[NUM_CONTROLS] = {"Fire Shells", "Rotate CCW", "Rotate CW", "Shield", "Thrust"};
    return Control < NUM_CONTROLS ? Names[Control] : "";
}

static int KeyCodeOf(int Side, std::uint32_t Control) {
    return Side == GREEN_SHIP ? *FirstKeyCodes[Control] : SecondPlayerKeyCodes[Control];
}

static bool SecondPlayerFlies() { return EnemyFlownBy == ENEMY_SECOND_PLAYER; }

bool KeyIsControl(std::uint16_t Code) {
    for (int Side = GREEN_SHIP; Side < NUM_SHIPS; ++Side) {
        if (Side == RED_SHIP && !SecondPlayerFlies()) break;
        for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control)
            if (KeyMatches(Code, KeyCodeOf(Side, Control))) return true;
    }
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

static void SetControl(int Side, InputSource Source, std::uint32_t Control, int Down) {
    if (Side < 0 || Side >= NUM_SHIPS || Control >= NUM_CONTROLS) return;
    int (&Held)[NUM_SOURCES][NUM_CONTROLS] = Holds[Side];
    if (Down != 0 && Held[Source][Control] == 0) ControlPresses = ControlPresses + 1u;
    Held[Source][Control] = Down;
    (*ShipControlStates[Side]).*ControlFields[Control] = Held[KEYBOARD][Control] | Held[CONTROLLER][Control];
}

// The key among one player's: true when it is one of them. One key may fire
// and do one of the others, but never two of them.
static bool TakeKey(int Side, std::uint16_t Code, int Down) {
    bool Taken = false;
    if (KeyMatches(Code, KeyCodeOf(Side, CONTROL_FIRE))) {
        SetControl(Side, KEYBOARD, CONTROL_FIRE, Down);
        Taken = true;
    }
    for (std::uint32_t Control = CONTROL_ROTATE_CCW; Control < NUM_CONTROLS; ++Control) {
        if (KeyMatches(Code, KeyCodeOf(Side, Control))) {
            SetControl(Side, KEYBOARD, Control, Down);
            return true;
        }
    }
    return Taken;
}

void HandleKey(std::uint32_t Parm1, std::uint32_t Parm2) {
    const auto Code = static_cast<std::uint16_t>(Parm2 & 0xffff);
    const int Down = (Parm1 & 0xffff & KC_KEYUP) != 0 ? 0 : 1;
    if (TakeKey(GREEN_SHIP, Code, Down)) return;
    // A release always counts, so that no key stays down when the second
    // player leaves while holding one.
    if (Down == 0 || SecondPlayerFlies()) TakeKey(RED_SHIP, Code, Down);
}

void SetControllerControl(int Side, std::uint32_t Control, int Down) { SetControl(Side, CONTROLLER, Control, Down); }

void UseDefaultSecondPlayerKeys() {
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control)
        SecondPlayerKeyCodes[Control] = DESKTOP_PREFERENCE_RANGES[PREF_SECOND_KEY_FIRE + Control].Default;
}

void ForgetHeldControls() {
    for (auto& Ship : Holds)
        for (int* Source : Ship)
            for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control) Source[Control] = 0;
}

static ShipInput HeldBy(const PlayerControlState& State) {
    ShipInput Input;
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control)
        if ((State.*ControlFields[Control]).Load() != 0) Input.Controls |= ControlBits[Control];
    return Input;
}

CycleInput HeldCycleInput() {
    CycleInput Input;
    Input.Ship[GREEN_SHIP] = HeldBy(PlayerControls);
    Input.Ship[RED_SHIP] = HeldBy(SecondPlayerControls);
    return Input;
}

ShipControls ShipControlsOf(const ObjectStruct& Ship) {
    return static_cast<ShipControls>((Ship.Fire != 0 ? SHIP_FIRE : 0) | (Ship.RotateCCW != 0 ? SHIP_ROTATE_CCW : 0) |
                                     (Ship.RotateCW != 0 ? SHIP_ROTATE_CW : 0) | (Ship.Shield != 0 ? SHIP_SHIELD : 0) |
                                     (Ship.Thrust != 0 ? SHIP_THRUST : 0));
}

void ApplyShipInput(ObjectStruct* Ship, ShipInput Input) {
    if (Ship == nullptr || Ship->Kind != SHIP) return;
    Ship->Fire = (Input.Controls & SHIP_FIRE) != 0 ? 1 : 0;
    Ship->RotateCCW = (Input.Controls & SHIP_ROTATE_CCW) != 0 ? 1 : 0;
    Ship->RotateCW = (Input.Controls & SHIP_ROTATE_CW) != 0 ? 1 : 0;
    Ship->Shield = (Input.Controls & SHIP_SHIELD) != 0 ? 1 : 0;
    Ship->Thrust = (Input.Controls & SHIP_THRUST) != 0 ? 1 : 0;
}

void TakePlayerControls(ObjectStruct* Ship) { ApplyShipInput(Ship, HeldBy(PlayerControls)); }

void SetPlayerControls(ShipControls Controls) {
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control)
        PlayerControls.*ControlFields[Control] = (Controls & ControlBits[Control]) != 0 ? 1 : 0;
}
