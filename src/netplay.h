// netplay: a network duel (netduel.h) in the running program: the
// File ▸ Network duel… dialog, the duel's hold on the game thread's cycles,
// and the local game put back as it was when the duel ends.
//
// The main thread owns the duel's start and end: the dialog opens the link
// (a host listens from OK on the port it showed, and only until the duel
// ends), the window timer serves the session every tick (so it answers the
// other side while this side's game stands in a pause, a menu or a box)
// and, once both sides agree, puts the host's scenario, field size and seed
// in place with the game thread standing, and starts the duel's first game
// on both sides alike. The game thread then plays a cycle only with both
// sides' inputs (SetCycleGate). When the duel ends, for whatever reason,
// the scenario, its changed mark, who flies the red ship, auto play and the
// score are as before it, a new local game starts, and a box says why.
// Commands that would change the game on one side only are refused while
// the duel runs.
#pragma once

#include "globals.h"
#include "netduel.h"

// File ▸ Network duel…: the dialog, or, during a duel, the question whether
// to end it (a host still waiting for the other player stops at once).
// Main thread, game thread suspended.
void NetworkDuelCommand(WindowId Handle);
// Each tick of the window timer (main thread).
void NetPlayTick();
// A duel runs or is being set up (main thread).
bool NetPlayRuns();
// While the duel runs the field keeps the host's size: a new window size
// starts no new game.
bool NetPlayHoldsField();
// Whether the menu command Id may run during the duel (pause, help, the
// view, exit and this command may); otherwise it says why not.
bool NetPlayAllowsCommand(int Id);
// The pause on this side (SetPaused): the other side is told.
void NetPlayPaused(int Paused);
// Ends a duel at the program's end as any other ending does (the games
// kept, the local game put back), saying goodbye; no box (main thread).
void EndNetPlay();
// What a duel of this program is begun with: its version and scenario
// format, which the other side must share, and the given clock (the
// desktop's, a tool's or a test's). The limits are the protocol's defaults.
NetDuelOptions ThisProgramsDuelOptions(NetDuelClock Clock);
