// scriptedplayer: fixed ways of flying the player's ship without a person at
// the keys, and whole games played with them headless.
//
// A scripted player yields the ship's controls as one value per cycle, the
// green ship's part of the cycle's input (controls.h), the form in which a
// recording or a network peer would hand them over too: the game cycle
// treats it exactly as a person's input. Everything is deterministic: the
// same seed, strategy and pilot skill give the same game on any machine.
//
// Threads: game thread only (or a program that runs the cycles itself with
// no game thread, as the skill table tool and the tests do).
#pragma once

#include <cstdint>

#include "controls.h"
#include "enemy.h"
#include "globals.h"

enum ScriptedStrategy : int {
    // Touches nothing: the ship falls toward the sun.
    SCRIPT_IDLE = 0,
    // A newcomer's rhythm that looks at nothing: taps fire, thrusts now and
    // then, turns one way and then the other, on a fixed beat.
    SCRIPT_RHYTHM = 1,
    // Turns to a heading at right angles to the sun and thrusts up to orbit
    // speed, then turns toward the opponent (leading it by its velocity over
    // the shell's flight time) and fires when pointing within a few degrees.
    SCRIPT_ORBIT_THEN_AIM = 2,
    NUM_SCRIPTED_STRATEGIES = 3,
};
extern const char* const ScriptedStrategyNames[NUM_SCRIPTED_STRATEGIES];

struct ScriptedPlayer {
    ScriptedStrategy Strategy = SCRIPT_IDLE;
    int InOrbit = 0;   // orbit-then-aim: the orbit speed was reached this game
};

// Forgets the last game.
void StartScriptedGame(ScriptedPlayer& Player);
// The controls for the present cycle (Cycle), from what Ship and Opponent
// (either may be null or no longer a ship) and the sun look like now.
ShipControls NextScriptedControls(ScriptedPlayer& Player, const ObjectStruct* Ship,
                                  const ObjectStruct* Opponent);

// ---------------------------------------------------------------------------
// Headless games

enum GameOutcome : int { OUTCOME_WIN = 0, OUTCOME_LOSS = 1, OUTCOME_TIE = 2, OUTCOME_UNFINISHED = 3 };

// One game of the present scenario parameters (the caller sets them, with
// the world reset and a canvas as MainPresentationSpace), from Seed, the
// player's ship flown by Strategy and the enemy at Skill, one cycle after
// another without waiting for ticks. Win and loss are the player's, as the
// end-of-game rule scores them; a game still running after MaxCycles is
// unfinished. Auto play is ignored: the scripted player flies the ship.
// EnemyPilotSkill is left as it was.
GameOutcome PlayScriptedGame(ScriptedStrategy Strategy, PilotSkill Skill, std::uint32_t Seed,
                             int MaxCycles);
