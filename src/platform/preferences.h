// platform preferences: what belongs to this desktop version alone, kept
// apart from the game's files: on the desktop platform in Qt's settings in
// the user's configuration directory ($XDG_CONFIG_HOME/tyrvane/desktop.ini,
// which the help window shares); on the null platform only as long as the
// process lives.
//
// Threads: main thread only.
#pragma once

enum DesktopPreference : int {
    PREF_STATUS_LINE,           // the player's status line is shown; default 0
    PREF_PAUSE_WHEN_INACTIVE,   // losing the focus or being minimised pauses the game; default 1
    PREF_FULL_SCREEN,           // the window opens full screen; default 0
    PREF_PILOT_SKILL,           // the enemy pilot's level, 0 (Trainee) to 3 (Ace); default 2 (Pilot)
    PREF_SECOND_PLAYER,         // a second player flies the red ship; default 0 (the pilot does)
    // The second player's five keys, as 16-bit key codes, in the order of
    // the controls (fire, turn counter-clockwise, turn clockwise, shield,
    // thrust): W, A, D, Q, S at first.
    PREF_SECOND_KEY_FIRE,
    PREF_SECOND_KEY_ROTATE_CCW,
    PREF_SECOND_KEY_ROTATE_CW,
    PREF_SECOND_KEY_SHIELD,
    PREF_SECOND_KEY_THRUST,
    NUM_DESKTOP_PREFERENCES,
};

// Where they are kept: Directory instead of the user's configuration
// directory from now on (tests); null returns to the user's. The values are
// read anew from there.
void SetPreferencesDirectory(const char* Directory);

// What a preference is until the user sets it, and the values it can take:
// a stored value outside them (or no number) counts as the default.
struct DesktopPreferenceRange {
    int Default;
    int Lowest;
    int Highest;
};
constexpr DesktopPreferenceRange DESKTOP_PREFERENCE_RANGES[NUM_DESKTOP_PREFERENCES] = {
    {0, 0, 1}, {1, 0, 1}, {0, 0, 1}, {2, 0, 3}, {0, 0, 1},
    {'w', 1, 0xffff}, {'a', 1, 0xffff}, {'d', 1, 0xffff}, {'q', 1, 0xffff}, {'s', 1, 0xffff},
};
// The preference's value when Value is outside its range.
constexpr int DesktopPreferenceInRange(DesktopPreference Preference, int Value) {
    const DesktopPreferenceRange& R = DESKTOP_PREFERENCE_RANGES[Preference];
    return Value >= R.Lowest && Value <= R.Highest ? Value : R.Default;
}

int DesktopPreferenceValue(DesktopPreference Preference);
// Written at once; a value that cannot be written is kept for this run, and
// the first such failure of a run is told in a warning box. A switch (a
// preference whose range is 0 to 1) takes any nonzero value as 1; another
// value outside the range sets the default.
void SetDesktopPreference(DesktopPreference Preference, int Value);
