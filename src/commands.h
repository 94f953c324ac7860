// commands: the menu commands and what only the desktop version adds to
// them: pause, full screen, the status line and the window's title.
//
// Each command of the menu bar is a row of one table: its ids, whether the
// game thread must stand while it runs (a command that reads or writes
// parameters or files, or opens a dialog), and its steps. The plain keys
// of commands (P, F11, Esc in full screen) go through the same table.
// None of the desktop additions changes anything while unused. Main thread
// only.
#pragma once

#include <cstdint>

#include "globals.h"

// Runs the command Id (a WM_COMMAND's low 16 bits), suspending the game
// thread around it where the table says so, then brings the window's title
// up to date; 0 when Id is no command of the table.
int DoCommand(WindowId Handle, int Id);

// The plain keys of menu commands, shown in the menu beside them (a key
// event of the main window, WM_CHAR's parameters). A key that a scenario
// gives to a control is that control's; the command stays in the menu.
// Repeats do not toggle again.
void HandleCommandKey(WindowId Handle, std::uint32_t Parm1, std::uint32_t Parm2);

// Closing the frame (WM_CLOSE) with the game thread suspended: the save
// question for a changed scenario, then the settings file, as Exit does.
void SaveBeforeClosing(WindowId Handle);

// The question before a changed scenario is left: the box's button.
int WantToChange();

// SetPaused stops the game thread at its safe point until resumed, with
// "Paused" over the field; the title names the scenario file and marks
// unsaved changes; ShowDesktopState puts the title, the menu checks and
// full screen as the preferences say.
void SetPaused(int Pause);
int GamePaused();
void UpdateWindowTitle();
void ShowDesktopState();
// The window went out of the player's sight (another program took the
// focus, or the frame was minimised): pauses while the preference says so.
// Only the player resumes.
void PauseUnseen();

// A window of the game's own came in front of the main window (InFront 1:
// a box, a dialog, the file dialog, the help window while active) or the
// last has gone (0): pauses, and goes on again if that was the only reason.
void PauseForOwnWindow(int InFront);

// Not paused (the start of a run).
void ForgetPause();
