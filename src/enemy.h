// enemy: the automatic pilot. It flies a ship (the enemy's, and the player's
// in auto play) by setting its control fields at the start of every cycle:
// first into orbit around the sun, then defending against incoming objects
// and attacking the opponent with predicted shots.
//
// How well the enemy flies is its pilot skill, one of four levels. Pilot is
// the pilot as it always flew; the two below it are made from what a person
// at the keys lacks (they see late, aim roughly and keep fewer shells in the
// air), the one above sees further ahead and raises its shield against what
// it cannot shoot down. The world's rules are the same at every level.
#pragma once

#include "globals.h"

enum PilotSkill : int {
    SKILL_TRAINEE = 0,
    SKILL_CADET = 1,
    SKILL_PILOT = 2,
    SKILL_ACE = 3,
    NUM_PILOT_SKILLS = 4,
};

// One level: what the pilot lacks or has beyond the plain pilot. Every field
// at its neutral value (0, or 100 for the percentage) is the plain pilot,
// which then keeps no memory and draws no random numbers.
struct PilotSkillRow {
    const char* Name;
    // In the fighting phase the pilot acts on what it saw this many cycles
    // ago (at most MAX_REACTION_DELAY_C): the controls it decides are held
    // back that long, and it holds still for that long after reaching orbit.
    int ReactionDelayC;
    // Each shot is aimed with a heading misjudged by a whole number of
    // degrees, drawn from the game's generator after every shot, uniform
    // within this many either way (at most 90).
    int AimSpreadDegrees;
    // No shot while this many of its own shells fired within the last shell
    // life are still counted as flying (at most MAX_SHELLS_COUNTED); 0: no
    // limit.
    int MaxShellsInAir;
    // The shield goes up against an object it cannot shoot down that is due
    // within this many cycles (0 or more), when capacity is left; -1: never.
    int ShieldWithinC;
    // The attack fires at predicted hits due within this percentage of the
    // offence threshold.
    int LookAheadPercent;
};

constexpr int MAX_REACTION_DELAY_C = 31;
constexpr int MAX_SHELLS_COUNTED = 16;

// The levels in the order of PilotSkill, weakest first.
extern const PilotSkillRow PilotSkillTable[NUM_PILOT_SKILLS];

// The enemy's level, SKILL_PILOT unless the player chose another. The main
// thread may set it at any time; the pilot reads it once per call, so a
// change takes effect at the next cycle.
extern Relaxed<PilotSkill> EnemyPilotSkill;

// The row of a level; a value out of range counts as SKILL_PILOT.
const PilotSkillRow& SkillRow(PilotSkill Skill);

// The plain pilot (SKILL_PILOT): the player's ship in auto play flies at
// this level whatever the enemy's is, so that a demonstration shows the
// game played well.
void EnemyShipActions(ObjectStruct* Ship, ObjectStruct* Opponent);
void EnemyShipActions(ObjectStruct* Ship, ObjectStruct* Opponent, PilotSkill Skill);
// Forgets what the pilots remembered of the game (what they saw, their
// shots in the air, what it decided): called as a game starts. A pilot also forgets by itself
// when it finds the cycle count did not go on by one since its last call.
void ResetPilotMemory();
// What the pilots remember, copied aside and back: a game kept aside while a
// replay plays goes on with its pilots as they were (replayplay.h).
struct PilotMemoryCopy {
    alignas(8) unsigned char Bytes[640];
};
PilotMemoryCopy SavePilotMemory();
void RestorePilotMemory(const PilotMemoryCopy& Copy);
ObjectStruct* FindIncomingObjects(ObjectStruct* Target);
int IsPotentialCollision(float P1x, float P1y, float V1x, float V1y, float P2x, float P2y, float V2x,
                         float V2y, float Distance, int* Earliest, int* Latest);
void PointAtObject(ObjectStruct* Object, ObjectStruct* Ship);
int ShotNowWouldHit(ObjectStruct* Target, int Threshold, ObjectStruct* Ship);
