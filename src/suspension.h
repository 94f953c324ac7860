// suspension: how the main thread holds the game thread still.
//
// This is where the threads meet for suspension. Menu commands that read or
// write parameters or files, or open a dialog, an open menu and the pause
// suspend the game thread. It stops only at its safe point, the wait for
// the next tick (GameThread), where it holds no lock: SuspendGameThread
// returns once it stands there, so no cycle runs while a command is in
// progress and the thread is never parked holding the sound or canvas lock.
// Suspensions nest; the thread goes on when the last is resumed.
//
// Main thread only, except TakePauseEnded (the game thread).
#pragma once

#include <cassert>

void SuspendGameThread();
void ResumeGameThread();

// Ends a pause: the ticks that came while the game stood still are no
// overrun, also those the game thread counted before it stopped at its
// safe point (it waits for a tick there and counts the posts before it
// halts). So DoNextCycle is reset and the game thread told, then resumed.
void ResumeGameThreadAfterPause();
// The game thread, after each wait for a tick: true once after a pause ended.
bool TakePauseEnded();

// True while the game thread cannot run a cycle: it was never started (or
// its id was forgotten), or it stands suspended at its safe point. The
// parameters, file names and images may be written only then; debug builds
// check it where they are written (ASSERT_GAME_THREAD_STANDS).
bool GameThreadStands();
// The check itself: compiled only where assert is (NDEBUG off), and cheap
// (two loads).
#define ASSERT_GAME_THREAD_STANDS() \
    assert(GameThreadStands() && "parameters are written only while the game thread is suspended or not running")
