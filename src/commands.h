// commands: the menu commands and what only the desktop version adds to
// them: pause, full screen, the status line, the window's title, and the
// Game menu (the pilot's skill, who flies the red ship, the second
// player's keys), whose choices are desktop preferences.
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
// 1 when the program may end; 0 when the player chose Cancel or the save
// failed, and nothing was written.
int SaveBeforeClosing(WindowId Handle);

// The answers to the question before a changed scenario is left.
enum SaveQuestionAnswer { ANSWER_SAVE, ANSWER_DISCARD, ANSWER_CANCEL };
// "File '...' was modified, do you want to save it?" with Save, Discard and
// Cancel (Escape). Save: write the scenario, then go on; Discard: go on
// without writing; Cancel: abandon the command. Where no box can be shown
// (nobody can answer) the answer is Discard, so such a run never hangs on
// a question.
SaveQuestionAnswer WantToChange();

// SetPaused stops the game thread at its safe point until resumed, with
// "Paused" over the field; the title names the scenario file, marks
// unsaved changes and names the opponent unless it is the plain pilot
// ("Enemy: Trainee", "Two players"); ShowDesktopState puts the Game menu's
// choices, the title, the menu checks and full screen as the preferences
// say.
void SetPaused(int Pause);
int GamePaused();
// The field changed its size while the game was paused (Before: the field
// as it was). The game is kept while the pause lasts; when it ends, a new
// game starts (as for any new size) unless the field is back at the size
// the paused game was laid out for.
void ResizedWhilePaused(const Rect& Before);
void UpdateWindowTitle();
void ShowDesktopState();
// The Game menu's preferences into the game: the enemy's level, who flies
// the red ship, the second player's keys (part of ShowDesktopState).
void TakeGamePreferences();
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
