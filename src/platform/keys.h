// Keys of the desktop platform: Qt's key events as the 16-bit character
// codes of WM_CHAR (window.h), and which keys are held down, so that a
// repeat and the release report the code of the press. Not for the game.
//
// Threads: main thread only.
#pragma once

#include <QKeyEvent>

#include <cstdint>
#include <map>
#include <vector>

#include "window.h"

// The 16-bit character code of a key event (a character, or a scan code in
// the high byte), 0 for a key without one.
std::uint16_t KeyCodeOf(const QKeyEvent* Event);

class HeldKeys {
public:
    // A key went down (or repeats): true with the code and flags to report
    // (KC_PREVDOWN for a repeat), false for a key that has no code.
    bool Press(const QKeyEvent* Event, std::uint16_t* Code, MessageParam* Flags);
    // A key went up: true with the code of its press, false when nothing is
    // to be reported (an auto-repeat's release, a key not held).
    bool Release(const QKeyEvent* Event, std::uint16_t* Code);
    // Every held key goes up: their codes, and none is held any more.
    std::vector<std::uint16_t> ReleaseAll();

private:
    std::map<int, std::uint16_t> Held;   // code of the press by Qt's key
};
