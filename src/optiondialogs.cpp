// The eight option dialogs: a field table for each, the one dialog
// procedure they share, and ModifyOptions, which runs the dialog of an
// Options command. The second player's keys are a dialog of the same kind
// (ModifySecondPlayerKeys), whose values are desktop preferences rather
// than the scenario's; both key dialogs refuse a key the other player has. The dialogs themselves are templates
// (resources/tyrvane_dialogs.inc); the field framework moves the values.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls.h"
#include "help.h"
#include "messages.h"
#include "utils.h"
#include "options.h"
#include "dialogfields.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "resources/resource_ids.h"

namespace {

constexpr FieldDescriptorStruct Entry(int Id, void* Value, int Format) {
    return {ENTRY_CONTROL, Id, Value, Format, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
}
constexpr FieldDescriptorStruct Check(int Id, int* Value) {
    return {CHECK_BOX_CONTROL, Id, Value, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
}
constexpr FieldDescriptorStruct End() {
    return {NULL_CONTROL, 0, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
}

const FieldDescriptorStruct ModifyAsteroidOptionsFields[] = {
    Entry(IDC_ASTEROID_BREAKUP_DISTANCE, &AsteroidBreakupDistance, INTEGER_VALUE),
    Entry(IDC_ASTEROID_BREAKUP_FACTOR, &AsteroidBreakupFactor, INTEGER_VALUE),
    Entry(IDC_ASTEROID_BREAKUP_VELOCITY, &AsteroidBreakupVelocityPPS, FLOAT_VALUE),
    Entry(IDC_ASTEROID_GENERATION_DELAY, &AsteroidGenerationDelayS, FLOAT_VALUE),
    Entry(IDC_ASTEROID_GENERATION_START, &AsteroidGenerationStartS, FLOAT_VALUE),
    Entry(IDC_ASTEROID_INITIAL_VELOCITY, &AsteroidInitialVelocityPPS, FLOAT_VALUE),
    Check(IDC_ENABLE_ASTEROIDS, &EnableAsteroids),
    End(),
};

const FieldDescriptorStruct ModifyDisplayOptionsFields[] = {
    Check(IDC_DISPLAY_TIME, &DisplayTime),
    Check(IDC_KEEP_SCORE, &KeepScore),
    Check(IDC_WRAP_SCREEN, &WrapScreen),
    End(),
};

const FieldDescriptorStruct ModifyEnemyOptionsFields[] = {
    Check(IDC_ENABLE_DEFENSE, &EnableDefense),
    Check(IDC_ENABLE_ENEMY, &EnableEnemy),
    Check(IDC_ENABLE_OFFENSE, &EnableOffense),
    Entry(IDC_ENEMY_FUEL, &EnemyFuelS, FLOAT_VALUE),
    Entry(IDC_ENEMY_SHELLS, &EnemyShells, INTEGER_VALUE),
    Entry(IDC_ENEMY_SHIELD_CAPACITY, &EnemyShieldCapacity, INTEGER_VALUE),
    Entry(IDC_CAUTION_DISTANCE, &CautionDistance, INTEGER_VALUE),
    Entry(IDC_DEFENSE_THRESHOLD, &DefenseTimeThresholdS, FLOAT_VALUE),
    Entry(IDC_OFFENSE_THRESHOLD, &OffenseTimeThresholdS, FLOAT_VALUE),
    End(),
};

const FieldDescriptorStruct ModifyGeneralOptionsFields[] = {
    Entry(IDC_COLLISION_DISTANCE, &CollisionDistance, INTEGER_VALUE),
    Check(IDC_ENABLE_SUN, &EnableSun),
    Entry(IDC_END_GAME_TIMEOUT, &EndGameTimerAmountS, FLOAT_VALUE),
    Entry(IDC_EXPLOSION_LIFE, &ExplosionLifeS, FLOAT_VALUE),
    Entry(IDC_GRAVITY, &GravityPPSS, FLOAT_VALUE),
    Entry(IDC_SPEED, &Speed, FLOAT_VALUE),
    End(),
};

const FieldDescriptorStruct ModifyKeysOptionsFields[] = {
    Entry(IDC_KEY_FIRE, &KeyCodeFire, KEY_CODE_VALUE),
    Entry(IDC_KEY_ROTATE_CCW, &KeyCodeRotateCCW, KEY_CODE_VALUE),
    Entry(IDC_KEY_ROTATE_CW, &KeyCodeRotateCW, KEY_CODE_VALUE),
    Entry(IDC_KEY_SHIELD, &KeyCodeShield, KEY_CODE_VALUE),
    Entry(IDC_KEY_THRUST, &KeyCodeThrust, KEY_CODE_VALUE),
    End(),
};

const FieldDescriptorStruct ModifyPlayerOptionsFields[] = {
    Check(IDC_ENABLE_PLAYER, &EnablePlayer),
    Check(IDC_ENABLE_AUTO_PLAY, &EnableAutoPlay),
    Entry(IDC_PLAYER_FUEL, &PlayerFuelS, FLOAT_VALUE),
    Entry(IDC_PLAYER_SHELLS, &PlayerShells, INTEGER_VALUE),
    Entry(IDC_PLAYER_SHIELD_CAPACITY, &PlayerShieldCapacity, INTEGER_VALUE),
    End(),
};

// These apply to both ships.
const FieldDescriptorStruct ModifyShipOptionsFields[] = {
    Entry(IDC_MUZZLE_VELOCITY, &MuzzleVelocityPPS, FLOAT_VALUE),
    Entry(IDC_RELEASE_DISTANCE, &ReleaseDistance, INTEGER_VALUE),
    Entry(IDC_RELOAD_TIME, &ReloadTimeS, FLOAT_VALUE),
    Entry(IDC_ROTATION_VELOCITY, &RotationVelocityDPS, FLOAT_VALUE),
    Entry(IDC_THRUST_ACCELERATION, &ThrustAccelerationPPSS, FLOAT_VALUE),
    Entry(IDC_SHELL_LIFE, &ShellLifeS, FLOAT_VALUE),
    Entry(IDC_SHIELD_SIZE, &ShieldSize, INTEGER_VALUE),
    End(),
};

// The volume is an unsigned percentage, edited as a signed number.
const FieldDescriptorStruct ModifySoundOptionsFields[] = {
    Check(IDC_ENABLE_SOUND, &EnableSound),
    Entry(IDC_SOUND_LEVEL, &SoundLevel, INTEGER_VALUE),
    End(),
};

// The second player's keys, in the order of the first player's.
const FieldDescriptorStruct SecondPlayerKeysFields[] = {
    Entry(IDC_SECOND_KEY_FIRE, &SecondPlayerKeyCodes[CONTROL_FIRE], KEY_CODE_VALUE),
    Entry(IDC_SECOND_KEY_ROTATE_CCW, &SecondPlayerKeyCodes[CONTROL_ROTATE_CCW], KEY_CODE_VALUE),
    Entry(IDC_SECOND_KEY_ROTATE_CW, &SecondPlayerKeyCodes[CONTROL_ROTATE_CW], KEY_CODE_VALUE),
    Entry(IDC_SECOND_KEY_SHIELD, &SecondPlayerKeyCodes[CONTROL_SHIELD], KEY_CODE_VALUE),
    Entry(IDC_SECOND_KEY_THRUST, &SecondPlayerKeyCodes[CONTROL_THRUST], KEY_CODE_VALUE),
    End(),
};

const OptionDialog OptionDialogTable[] = {
    {IDM_ASTEROID_OPTIONS, IDD_ASTEROID_OPTIONS, ModifyAsteroidOptionsFields},
    {IDM_DISPLAY_OPTIONS, IDD_DISPLAY_OPTIONS, ModifyDisplayOptionsFields},
    {IDM_ENEMY_OPTIONS, IDD_ENEMY_OPTIONS, ModifyEnemyOptionsFields},
    {IDM_GENERAL_OPTIONS, IDD_GENERAL_OPTIONS, ModifyGeneralOptionsFields},
    {IDM_KEYS_OPTIONS, IDD_KEYS_OPTIONS, ModifyKeysOptionsFields},
    {IDM_PLAYER_OPTIONS, IDD_PLAYER_OPTIONS, ModifyPlayerOptionsFields},
    {IDM_SHIP_OPTIONS, IDD_SHIP_OPTIONS, ModifyShipOptionsFields},
    {IDM_SOUND_OPTIONS, IDD_SOUND_OPTIONS, ModifySoundOptionsFields},
};

// One map serves all eight dialogs: their control ids differ.
FieldMap DialogMap;
int FieldMapsInitialized = 0;
// The dialog that is open (they are modal, so there is at most one).
const FieldDescriptorStruct* DialogFields = nullptr;
int DialogID = 0;

// ---------------------------------------------------------------------------
// Key-code fields: the key's name as their tip.

void ShowKeyName(WindowId Handle, int FieldId) {
    char Text[64];
    QueryDialogItemText(Handle, FieldId, sizeof Text, Text);
    int Code = 0;
    std::string Tip;
    if (!ReadKeyCodeText(Text, &Code)) {
        Tip = "Type a character between apostrophes ('f') or a key's code in hexadecimal (0x4800)";
    } else {
        Tip = KeyCodeName(Code);
        if (Tip.empty()) {
            char Unknown[64];
            std::snprintf(Unknown, sizeof Unknown, "No key gives the code %#x", static_cast<unsigned>(Code));
            Tip = Unknown;
        }
    }
    SetDialogItemTip(Handle, FieldId, Tip.c_str());
}

// A key-code field's text: a character between apostrophes, else the code
// in hexadecimal and the key's name ("0x4800 \xb7 Up arrow"), which the field
// framework reads back as the code alone.
std::string KeyFieldText(int Code) {
    char Text[64];
    FormatKeyCodeText(Code, Text, sizeof Text);
    std::string Shown = Text;
    const std::string Name = KeyCodeName(Code);
    if (!Name.empty() && (Code == ' ' || Code < 0x20 || Code > 0x7e)) Shown += " \xb7 " + Name;
    return Shown;
}

bool IsKeyCodeField(int FieldId) {
    const FieldDescriptorStruct* Field = FieldId >= 0 && FieldId < FIELD_MAP_SIZE ? DialogMap[FieldId] : nullptr;
    return Field != nullptr && Field->Kind == ENTRY_CONTROL && (Field->Flags & KEY_CODE_VALUE) != 0 &&
           (Field->Flags & (STRING_VALUE | INTEGER_VALUE)) == 0;
}

// A key as a message names it: letters as they are printed on the key.
std::string KeyNameInMessage(int Code) {
    if (Code >= 'a' && Code <= 'z') return std::string(1, static_cast<char>(Code - 'a' + 'A'));
    const std::string Name = KeyCodeName(Code);
    if (!Name.empty()) return Name;
    char Hex[16];
    std::snprintf(Hex, sizeof Hex, "%#x", static_cast<unsigned>(Code));
    return Hex;
}

// The key fields of the two players' dialogs, control by control, and the
// other player's keys: a key given to both players is refused. Anything but
// these two dialogs passes.
bool KeysAreOnlyThisPlayers(WindowId Handle) {
    const bool Second = DialogID == IDD_SECOND_PLAYER_KEYS;
    if (!Second && DialogID != IDD_KEYS_OPTIONS) return true;
    const FieldDescriptorStruct* Fields = Second ? SecondPlayerKeysFields : ModifyKeysOptionsFields;
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control) {
        char Text[64];
        QueryDialogItemText(Handle, Fields[Control].FieldId, sizeof Text, Text);
        int Code = 0;
        if (!ReadKeyCodeText(Text, &Code)) continue;   // the field framework has its say on it
        for (std::uint32_t Other = 0; Other < NUM_CONTROLS; ++Other) {
            const int OtherCode = Second ? FirstPlayerKeyCode(Other) : SecondPlayerKeyCodes[Other];
            if (!SameKey(Code, OtherCode)) continue;
            char Message[256];
            std::snprintf(Message, sizeof Message,
                          "The key %s is the %s player's %s key, so it cannot also be the %s player's %s key. "
                          "Choose another key for one of them.",
                          KeyNameInMessage(Code).c_str(), Second ? "first" : "second", ControlName(Other),
                          Second ? "second" : "first", ControlName(Control));
            MessageWindow(MB_STYLE_WARNING, Handle, Message);
            SetDialogFocus(Handle, Fields[Control].FieldId);
            return false;
        }
    }
    return true;
}

// What a number's field takes, in words: "a whole number from 1 to 360
// (pieces)".
std::string Accepted(const FieldDescriptorStruct& F, const ParameterRange& R) {
    if ((F.Flags & KEY_CODE_VALUE) != 0)
        return "a key: press it in the field, or type its character between apostrophes ('f') or its code "
               "(0x4800)";
    char Least[32], Most[32];
    FormatFloat(R.Least, Least, sizeof Least);
    FormatFloat(R.Most, Most, sizeof Most);
    std::string Text = (F.Flags & FLOAT_VALUE) != 0 ? "a number" : "a whole number";
    Text += std::string(" from ") + Least + " to " + Most;
    if (R.Unit[0] != '\0') Text += std::string(" (") + R.Unit + ")";
    return Text;
}

// Whether the field's text is a value the game can use: all of it a number
// (blanks around it aside) within the parameter's range. A key's field
// takes what the field framework reads as a code, its name after it.
bool Acceptable(const FieldDescriptorStruct& F, const ParameterRange& R, const char* Text) {
    double Value = 0.0;
    if ((F.Flags & KEY_CODE_VALUE) != 0) {
        int Code = 0;
        if (!ReadKeyCodeText(Text, &Code)) return false;
        Value = Code;
    } else if ((F.Flags & INTEGER_VALUE) != 0) {
        int Number = 0;
        const char* End = ScanInt(Text, &Number);
        if (End == nullptr || !OnlyBlanks(End)) return false;
        Value = Number;
    } else if ((F.Flags & FLOAT_VALUE) != 0) {
        float Number = 0.0f;
        const char* End = ScanFloat(Text, &Number);
        if (End == nullptr || !OnlyBlanks(End) || !std::isfinite(Number)) return false;
        Value = static_cast<double>(Number);
    } else {
        return true;
    }
    return Value >= R.Least && Value <= R.Most;
}

// Checks every enabled number field of the open dialog; at the first the
// game cannot use, says what it takes, gives it the focus and returns
// false, so that the dialog stays open with nothing stored.
bool FieldsAcceptable(WindowId Handle) {
    for (const FieldDescriptorStruct* F = DialogFields; F->Kind != NULL_CONTROL; ++F) {
        if (F->Kind != ENTRY_CONTROL || IsDialogItemEnabled(Handle, F->FieldId) == 0) continue;
        const ParameterRange* R = RangeOf(F->ValuePointer);
        if (R == nullptr) continue;
        char Text[256];
        if (QueryDialogItemText(Handle, F->FieldId, sizeof Text, Text) < 0) continue;
        if (Acceptable(*F, *R, Text)) continue;
        char Label[128];
        if (QueryDialogItemLabel(Handle, F->FieldId, sizeof Label, Label) <= 0)
            std::snprintf(Label, sizeof Label, "This field");
        const std::string Shown = Text[0] != '\0' ? std::string("\"") + Text + "\" is not one." : "It is empty.";
        const std::string Said = std::string(Label) + " takes " + Accepted(*F, *R) + ". " + Shown;
        MessageWindow(MB_STYLE_WARNING, Handle, Said.c_str());
        SetDialogFocus(Handle, F->FieldId);
        return false;
    }
    return true;
}

void InitFieldMaps() {
    if (FieldMapsInitialized != 0) return;
    FieldMapsInitialized = 1;
    for (const OptionDialog& D : OptionDialogTable) InitFieldMap(D.Fields, DialogMap);
    InitFieldMap(SecondPlayerKeysFields, DialogMap);
}

// The unit beside each number's field, and its range as the field's tip.
void ShowUnits(WindowId Handle) {
    for (const FieldDescriptorStruct* F = DialogFields; F->Kind != NULL_CONTROL; ++F) {
        if (F->Kind != ENTRY_CONTROL || IsKeyCodeField(F->FieldId)) continue;
        const ParameterRange* R = RangeOf(F->ValuePointer);
        if (R == nullptr) continue;
        SetDialogItemText(Handle, F->FieldId + IDC_UNIT_OFFSET, R->Unit);
        const std::string Tip = "Takes " + Accepted(*F, *R);
        SetDialogItemTip(Handle, F->FieldId, Tip.c_str());
    }
}

}  // namespace

std::span<const OptionDialog> OptionDialogs() { return OptionDialogTable; }

std::uint32_t DialogFunction(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    switch (Mess) {
    case WM_INITDLG:
        if (DialogInitialize(Handle, DialogFields, DialogMap) != 0) {
            for (const FieldDescriptorStruct* F = DialogFields; F->Kind != NULL_CONTROL; ++F) {
                if (!IsKeyCodeField(F->FieldId)) continue;
                SetDialogItemText(Handle, F->FieldId, KeyFieldText(*static_cast<const int*>(F->ValuePointer)).c_str());
                ShowKeyName(Handle, F->FieldId);
            }
            ShowUnits(Handle);
            return 0;
        }
        return SetDialogFocus(Handle, 0) != 0 ? 1 : 0;
    case WM_COMMAND:
        switch (Parm1 & 0xffff) {
        case DID_OK:   // also Enter, through the default button
            if (!KeysAreOnlyThisPlayers(Handle)) return 1;   // the dialog stays open
            if (!FieldsAcceptable(Handle)) return 0;
            DialogCapture(Handle, DialogFields, DialogMap);
            DismissDialog(Handle, 1);
            return 1;
        case DID_CANCEL:   // also Escape and closing the dialog; nothing is stored
            DismissDialog(Handle, 0);
            return 0;
        case DID_HELP_BUTTON:
            ShowDialogHelp(DialogID);
            return 0;
        default:
            return DefaultDialogProcedure(Handle, Mess, Parm1, Parm2);
        }
    case WM_HELP:
        // F1 shows the dialog's panel, as its Help button does; the dialog
        // window's own id names no panel.
        ShowDialogHelp(DialogID);
        return DefaultDialogProcedure(Handle, Mess, Parm1, Parm2);
    case WM_CONTROL: {
        DialogRespond(Handle, Mess, Parm1, Parm2, DialogMap);
        DialogValidate(Handle, Mess, Parm1, Parm2, DialogMap);
        const int Id = static_cast<int>(Parm1 & 0xffff);
        // A key pressed in a key's field becomes its code and name.
        if ((Parm1 >> 16) == EN_KEY && IsKeyCodeField(Id))
            SetDialogItemText(Handle, Id, KeyFieldText(static_cast<int>(Parm2 & 0xffff)).c_str());
        if ((Parm1 >> 16) == EN_CHANGE && IsKeyCodeField(Id)) ShowKeyName(Handle, Id);
        return DefaultDialogProcedure(Handle, Mess, Parm1, Parm2);
    }
    default:
        return DefaultDialogProcedure(Handle, Mess, Parm1, Parm2);
    }
}

int ModifyOptions(WindowId Handle, int Command) {
    InitFieldMaps();
    int Result = 0;
    for (const OptionDialog& D : OptionDialogTable) {
        if (D.Command != Command) continue;
        DialogFields = D.Fields;
        DialogID = D.ResourceId;
        // A dialog that cannot be shown stored nothing, as after Cancel.
        Result = RunDialog(Handle, D.ResourceId, DialogFunction) == 1 ? 1 : 0;
        break;
    }
    if (Command == IDM_SOUND_OPTIONS && SoundLevel > 100) SoundLevel = 100;
    RecomputeInternalParameters();
    // The image has one frame per cycle of an explosion's life, which this
    // dialog's Explosion Life and Speed set.
    if (Command == IDM_GENERAL_OPTIONS) BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    // OK marks the scenario changed; Cancel leaves the mark as it was, so
    // that a change made before is still saved on Exit.
    if (Result != 0) {
        CfgChanged = 1;
        ForceNewGame = 1;
    }
    return Result;
}

int ModifySecondPlayerKeys(WindowId Handle) {
    InitFieldMaps();
    DialogFields = SecondPlayerKeysFields;
    DialogID = IDD_SECOND_PLAYER_KEYS;
    // A dialog that cannot be shown stored nothing, as after Cancel.
    return RunDialog(Handle, IDD_SECOND_PLAYER_KEYS, DialogFunction) == 1 ? 1 : 0;
}
