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
    NUM_DESKTOP_PREFERENCES,
};

// Where they are kept: Directory instead of the user's configuration
// directory from now on (tests); null returns to the user's. The values are
// read anew from there.
void SetPreferencesDirectory(const char* Directory);

// What a preference is until the user sets it.
constexpr int DESKTOP_PREFERENCE_DEFAULTS[NUM_DESKTOP_PREFERENCES] = {0, 1, 0};

int DesktopPreferenceValue(DesktopPreference Preference);
// Written at once; a value that cannot be written is kept for this run, and
// the first such failure of a run is told in a warning box.
void SetDesktopPreference(DesktopPreference Preference, int Value);
