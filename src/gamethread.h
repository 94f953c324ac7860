// gamethread: the game thread, which plays games one after another.
//
// GameThread sets a game up (InitializeForGame), then runs one cycle
// (RunOneCycle) per tick of the window timer until the game ends, and
// starts the next. Between cycles it stands at its safe point, waiting for
// the tick: there the main thread's suspension takes hold (suspension.h).
// The object records, the canvas's current colour and position and the
// sound queue are the game thread's; what it shares with the main thread is
// listed in docs/architecture.md, "Threads and where they meet".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls.h"
#include "globals.h"

void GameThread(std::uint32_t Parameter);
// The field cleared, the sounds made ready, the sun and the ships placed
// for a new game.
void InitializeForGame();
// The end-of-game rule and the score: 1 when the game has ended (its
// records back in the pool), after the delay that follows a destroyed ship,
// two empty magazines or a request for a new game (ForceNewGame).
int CheckForEndOfGame();
// One cycle of a running game, steps a to k, steered by Input: the people's
// part of it (the green ship's, and the red ship's while the second player
// flies it); the automatic pilot decides the rest. Returns 1 when the game
// ended.
int RunOneCycle(int TimerOverflow, const CycleInput& Input);
// The same with the input from the cycle input source.
int RunOneCycle(int TimerOverflow);

// Where the game thread takes each cycle's input: HeldCycleInput (what the
// keys and controllers hold) unless a source is set here, as a recording
// or a network peer would be; null returns to the keys. Set only while the
// game thread stands.
using CycleInputSource = CycleInput (*)();
void SetCycleInputSource(CycleInputSource Source);

// A network duel's hold on the cycles: before each cycle the gate says
// whether it may run in this tick (false: the tick plays none, and the
// thread waits for the next at its safe point, as in a pause); after each
// cycle (also one that ended the game) the played hook is told. Null for
// neither. Set only while the game thread stands.
using CycleGate = bool (*)();
using CyclePlayedHook = void (*)();
void SetCycleGate(CycleGate Gate, CyclePlayedHook Played);

// Main thread, while the game thread stands (a pause): draws the game as it
// stands onto a field just filled black, as the last cycle drew it, so that
// the next cycle erases it exactly: every object at its position (what lies
// beyond the field is cut off), raised shields, the time, the score and the
// status line at the places of the present layout.
void RedrawField();

// The first game of the run waits for the player when they steer it (a
// player's ship without auto play): a card over the field names the five
// keys, P and F1, until a control is pressed. Set by start-up before the
// game thread starts; games started after the first never wait.
void SetFirstStartWaits(int Waits);
// The card's lines, with the names of the scenario's keys.
std::vector<std::string> StartCardLines();
