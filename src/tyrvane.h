// tyrvane: start-up and shutdown, the main window procedure, the game thread
// and its cycle, the end-of-game rule and the score, and the object pool.
//
// The two threads meet here. The main thread runs the window procedure; the
// game thread runs GameThread. What they share:
// - without a lock, the Relaxed and Published values of globals.h
//   (PlayerControls, ForceNewGame, Screen, the display positions, Cycle);
// - the sound queue's device state, under SoundMutex (sound_internal.h);
// - the canvas, whose calls serialise themselves (platform.h says which
//   calls each thread may use);
// - the log file, written by whole formatted lines, which the C library's
//   stream lock keeps whole;
// - the posted-message queue of the window layer, which has its own lock.
// Everything else (parameters, file names, images) the main thread changes
// only while the game thread stands suspended at its safe point between
// cycles.
#pragma once

#include <cstdint>

#include "globals.h"

// What main() runs; returns the exit status: 1 after a fatal error, or when
// the program was asked to end (SIGTERM, SIGINT) and could not write the
// settings file; else 0.
int TyrvaneMain();
// The ordered end from the main thread, wherever it stands: the game thread
// stopped at its safe point (it draws no more), the sound device closed,
// the log flushed; then the process ends with ExitCode.
[[noreturn]] void EndProgram(int ExitCode);
void Initialize();
// The state a run starts from, shared by start-up and the tests: the sine and
// cosine tables and the rotated images built, no objects (any records of an
// earlier run go back to the heap), no sun or ships, the score 0, no game
// ending or forced, Cycle 0, and the field and texts where they stand until
// the first paint, not paused, no controls held, no settings lost to a
// termination. The game thread must not be running.
void ResetGame();
void RepositionDisplays();
// Places the time and score texts for a client rectangle.
void PlaceDisplays(const Rect& Client);
int WantToChange();

// The desktop additions (main thread). SetPaused stops the game thread at
// its safe point until resumed, with "Paused" over the field; the title
// names the scenario file and marks unsaved changes; ShowDesktopState puts
// the title, the menu checks and full screen as the preferences say.
void SetPaused(int Pause);
int GamePaused();
void UpdateWindowTitle();
void ShowDesktopState();

std::uint32_t MainWindowFunction(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1,
                                 std::uint32_t Parm2);

void GameThread(std::uint32_t Parameter);
void InitializeForGame();
int CheckForEndOfGame();
// One cycle of a running game, steps a to k; returns 1 when the game ended.
int RunOneCycle(int TimerOverflow);
void ShowNumber(const char* Title, int Number, int X, int Y, int Color);
void FillSinCosTables();
void BuildAllRotatedImages();

// Copies PlayerControls into the ship while it is a ship (every cycle, before
// the pilots, so auto play still rewrites them).
void TakePlayerControls(ObjectStruct* Ship);

// Every record NewObject returns belongs in ObjectList; one unlinked from it
// goes back through FreeObject (to the head of FreeList), so that
// LiveObjectCount stays the length of ObjectList without walking it.
ObjectStruct* NewObject(const ObjectStruct* Like);
void FreeObject(ObjectStruct* Object);
int LiveObjectCount();
// Clears the five controls, what the keyboard or the pilot sets.
void ClearControls(ObjectStruct* Object);
// Clears the controls and the motion code's shield and thrust history: a
// record that starts a new life (a new object, an explosion).
void ClearControlsAndHistory(ObjectStruct* Object);
// Hands every record of ObjectList to FreeList in one step, as at the end
// of a game; ObjectList becomes empty.
void ReturnAllObjects();
int SizeOfList(const ObjectStruct* List);
void PrintObjectList(const char* Title);
