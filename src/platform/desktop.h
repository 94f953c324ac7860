// platform desktop: what the game has only on a desktop: the window's title,
// full screen, a banner over the field, checked menu items, the desktop
// preferences and game controllers. Included by platform.h; the game
// reaches it only there.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

#include "types.h"

// ---------------------------------------------------------------------------
// Messages to the client procedure

enum : std::uint32_t {
    WM_FOCUSCHANGE = 0x000e,   // Parm1: 1 the program got the input focus, 0 another program took it
    WM_INITMENU = 0x0033,      // a menu of the menu bar opens
    WM_MENUEND = 0x0034,       // it has closed; comes after the command chosen in it
    WM_MINMAXFRAME = 0x0046,   // Parm1: 1 the frame was minimised, 0 it shows again
    WM_GAMECONTROLLER = 0x0401, // a game controller: Parm1 the PlayerControl, Parm2 1 pressed, 0 released
};

// Set in a WM_CHAR's Parm1 when the key was already down: an auto-repeat.
constexpr std::uint32_t KC_PREVDOWN = 0x0100;

enum : std::uint16_t {
    KEY_CODE_ESCAPE = 0x1b,
    KEY_CODE_F11 = 0x5700,
};

// The five controls of a ship, as a controller sets them.
enum PlayerControl : std::uint32_t {
    CONTROL_FIRE,
    CONTROL_ROTATE_CCW,
    CONTROL_ROTATE_CW,
    CONTROL_SHIELD,
    CONTROL_THRUST,
    NUM_CONTROLS,
};

// ---------------------------------------------------------------------------
// The main window

// The frame's title, in UTF-8; Modified adds the mark of unsaved changes.
void SetMainWindowTitle(const char* Title, int Modified);

// Full screen: the client covers the screen; the menu bar takes no room but
// stays reachable with Alt. Leaving returns to the state before (maximised
// or not). The client's size changes, with the paint request of any resize.
void SetMainWindowFullScreen(int FullScreen);
int MainWindowFullScreen();

// A text shown centred in the upper half of the client area, over the
// picture: the window paints it, the canvas never holds it, so removing it
// shows the picture exactly as it was. Null or "" removes it.
void SetClientBanner(const char* Text);
// The banner shown, "" for none (tests).
const char* ClientBanner();

// Sends a key-up for every key held in the client, as losing the focus does.
void ReleaseHeldKeys();

// A checked item of the menu bar shows a check mark. 1 checked, 0 not, -1 no
// such item.
void CheckMenuItem(int Id, int Checked);
int IsMenuItemChecked(int Id);

// ---------------------------------------------------------------------------
// Desktop preferences: what belongs to this desktop version alone, kept in
// Qt's settings in the user's configuration directory
// ($XDG_CONFIG_HOME/tyrvane/desktop.ini, which the help window
// shares), apart from the game's files.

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

// ---------------------------------------------------------------------------
// Game controllers

// Starts watching for game controllers: each one plugged in, now or later,
// posts WM_GAMECONTROLLER to the client window when a control it works changes,
// and WM_COMMAND with PauseCommand for its Start button. Controllers are read
// on the main thread at every tick of the client window's timers, before
// the tick's WM_TIMER; while none is plugged in, a new one is looked for
// every 250 ms. Without controller support nothing happens and nothing is
// reported. 1 when watching.
int StartGameControllers(WindowId Client, std::uint32_t PauseCommand);
// Releases every control still held and closes the controllers.
void StopGameControllers();
// Reads the controllers now, as the timer does (tests).
void PollGameControllers();
// Controllers open now (tests).
int GameControllerCount();
