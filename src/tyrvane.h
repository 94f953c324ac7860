// tyrvane: start-up and the ordered end of the program, and the state a run
// starts from.
//
// TyrvaneMain is main's body: it reads the settings and the scenario
// (Initialize), creates the main window with its procedure (windowproc.h),
// waits for the first paint, opens the sound device, starts the game thread
// (gamethread.h) and runs the message loop. It registers the ordered end
// (the game thread stopped, the sound device closed, the log flushed) with
// AtExit, so the fatal path of messages reaches it without calling up.
// Which thread may touch what is in docs/architecture.md, "Threads and where
// they meet"; each meeting point is commented where it happens.
#pragma once

#include "globals.h"

// What main() runs; returns the exit status: 1 after a fatal error, or when
// the program was asked to end (SIGTERM, SIGINT, SIGHUP) and could not write the
// settings file; else 0.
int TyrvaneMain();
// The settings file and the scenario read (defaults where there are none),
// the log opened, both files written back, the run's state reset.
void Initialize();
// The state a run starts from, shared by start-up and the tests: the sine and
// cosine tables and the rotated images built, no objects (any records of an
// earlier run go back to the heap), no sun or ships, the score 0, no game
// ending or forced, Cycle 0, and the field and texts where they stand until
// the first paint, not paused, no controls held, no settings lost to a
// termination. The game thread must not be running.
void ResetGame();
void FillSinCosTables();
void BuildAllRotatedImages();
