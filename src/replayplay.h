// replayplay: watching a replay in the window, and the File menu's Save
// replay… and Open replay….
//
// Opening a replay (the menu, the command line, the file manager through
// the desktop entry) keeps the running game aside whole: its objects (off
// both lists, untouched), the pointers to the sun and the ships, its cycle,
// the end-of-game state, the random generator's state, what the pilots
// remember, the scenario's parameters, the field and the score. The replay
// then plays in the window with its own setting; the score texts say
// "Replay" and the keys do not steer. P pauses it, the Right arrow while
// paused steps one cycle, + and - change the speed from a quarter to eight
// times (cycles per tick, or ticks without a cycle), Escape ends it. When it
// ends the game kept aside is put back and goes on where it was, exactly
// as if it had been paused: its recording goes on too.
//
// A replay that plays differently from its recording stops at the first
// check that fails, with "This replay was made by another version and plays
// differently from cycle N", and the game goes on. A request for a new game
// while a replay plays (a new size of the window, File ▸ New Game, a changed
// option) ends the replay, and then the game kept aside too.
//
// Threads: the swaps between the game and the replay are made on the main
// thread while the game thread stands at its safe point; the game thread
// runs the replay's cycles in WatchReplay and tells the main thread of its
// end by WM_REPLAY_ENDED.
#pragma once

#include <cstdint>

#include "globals.h"

// Posted by the game thread to the main window when a replay has ended.
constexpr std::uint32_t WM_REPLAY_ENDED = 0x0420;

// The menu commands (their steps run with the game thread suspended).
// Save: the last finished game, or the running one when none has finished
// yet. Open: asks for a file and plays it.
void SaveReplayCommand(WindowId Handle, int Id);
void OpenReplayCommand(WindowId Handle, int Id);

// Main thread, the game thread standing (or not started yet): reads Name
// and plays it; a file that cannot be played is reported (naming it and
// what is wrong) and nothing changes. 1 when it plays.
int OpenReplayFile(const char* Name);
// A replay to play once the game runs (the command line): OpenReplayFile
// when the game thread has started.
void OpenReplayAtStart(const char* Name);
void OpenPendingReplay();

// Main thread: whether a replay plays (or waits at its end) in the window.
int ReplayInWindow();
// Main thread: ends the replay and puts the game kept aside back (with the
// game thread suspended around it); nothing without a replay.
void EndReplayInWindow();
// The field of the game the window shows (its own, also while a replay
// plays on the replay's field): what a paint compares the window with.
Rect WindowGameField();
// WM_REPLAY_ENDED: the game thread has ended the replay.
void ReplayEnded();

// Main thread, a key event (WM_CHAR's parameters): while a replay plays it
// takes every key (true); P, Right, +, - and Escape do something.
bool ReplayKey(std::uint32_t Parm1, std::uint32_t Parm2);

// Game thread, in GameThread after each tick's wait: while a replay plays,
// runs its ticks (its own waits and safe point) until it has ended and the
// main thread has put the game back. 0 when the game thread is to end.
// Initialize and RunCycle are InitializeForGame and RunOneCycle.
int WatchReplay(void (*Initialize)(), int (*RunCycle)(int TimerOverflow));

// The speeds, from a quarter to eight times.
constexpr int REPLAY_SPEEDS = 6;
constexpr int REPLAY_NORMAL_SPEED = 2;
// "¼×" ... "8×".
const char* ReplaySpeedName(int Speed);
int ReplaySpeed();
int ReplayPaused();
