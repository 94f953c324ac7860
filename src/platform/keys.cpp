// Key translation: a key's character in the low byte, or for a key without
// a character its PC set-1 scan code in the high byte.
#include "keys.h"
#include "window.h"

#include <utility>

namespace {

// PC set-1 scan codes of the keys that produce no character.
std::uint16_t ScanCodeOf(int Key) {
    static const std::map<int, std::uint16_t> Codes = {
        {Qt::Key_Up, 0x48},       {Qt::Key_Down, 0x50},     {Qt::Key_Left, 0x4b},
        {Qt::Key_Right, 0x4d},    {Qt::Key_Home, 0x47},     {Qt::Key_End, 0x4f},
        {Qt::Key_PageUp, 0x49},   {Qt::Key_PageDown, 0x51}, {Qt::Key_Insert, 0x52},
        {Qt::Key_Delete, 0x53},   {Qt::Key_Clear, 0x4c},    {Qt::Key_F1, 0x3b},
        {Qt::Key_F2, 0x3c},       {Qt::Key_F3, 0x3d},       {Qt::Key_F4, 0x3e},
        {Qt::Key_F5, 0x3f},       {Qt::Key_F6, 0x40},       {Qt::Key_F7, 0x41},
        {Qt::Key_F8, 0x42},       {Qt::Key_F9, 0x43},       {Qt::Key_F10, 0x44},
        {Qt::Key_F11, 0x57},      {Qt::Key_F12, 0x58},      {Qt::Key_Shift, 0x2a},
        {Qt::Key_Control, 0x1d},  {Qt::Key_Alt, 0x38},      {Qt::Key_AltGr, 0x38},
        {Qt::Key_CapsLock, 0x3a}, {Qt::Key_NumLock, 0x45},  {Qt::Key_ScrollLock, 0x46},
        {Qt::Key_Meta, 0x5b},     {Qt::Key_Menu, 0x5d},     {Qt::Key_Print, 0x37},
    };
    const auto Found = Codes.find(Key);
    return Found != Codes.end() ? Found->second : 0;
}

// The 16-bit character code of a key event, or 0 for a key we cannot name.
std::uint16_t CharacterCodeOf(const QKeyEvent* Event) {
    if (const std::uint16_t Scan = ScanCodeOf(Event->key()); Scan != 0) return static_cast<std::uint16_t>(Scan << 8);
    const QString Text = Event->text();
    if (Text.size() == 1 && Text[0].unicode() > 0 && Text[0].unicode() < 256) return Text[0].unicode();
    return 0;
}

}  // namespace

std::uint16_t KeyCodeOf(const QKeyEvent* Event) { return CharacterCodeOf(Event); }

bool HeldKeys::Press(const QKeyEvent* Event, std::uint16_t* Code, MessageParam* Flags) {
    *Code = CharacterCodeOf(Event);
    *Flags = 0;
    // A repeat reports the code of the press it repeats, even if a
    // modifier has changed the text meanwhile.
    if (const auto Found = Held.find(Event->key()); Found != Held.end()) {
        *Code = Found->second;
        *Flags = KC_PREVDOWN;
    }
    if (*Code == 0) return false;
    Held[Event->key()] = *Code;
    return true;
}

bool HeldKeys::Release(const QKeyEvent* Event, std::uint16_t* Code) {
    // Qt reports auto-repeat as release and press pairs; a held key
    // only goes up once, when it is really released.
    if (Event->isAutoRepeat()) return false;
    const auto Found = Held.find(Event->key());
    if (Found == Held.end()) return false;
    *Code = Found->second;
    Held.erase(Found);
    return true;
}

std::vector<std::uint16_t> HeldKeys::ReleaseAll() {
    const auto Released = std::exchange(Held, {});
    std::vector<std::uint16_t> Codes;
    Codes.reserve(Released.size());
    for (const auto& [Key, Code] : Released) Codes.push_back(Code);
    return Codes;
}
