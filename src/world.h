// world: the simulation of one game cycle on the game thread: the rotated
// outlines, drawing and erasing, motion under gravity and thrust, the screen
// edges, shells, asteroids, collisions and explosions.
//
// Everything on the screen is erased by drawing it again in black before it
// changes and drawn anew afterwards. The field is cleared at the start of a
// game and on every paint request, which may come in the middle of one: the
// objects then reappear as their next move draws them, and erasing what a
// paint has already cleared only draws black on black.
#pragma once

#include "globals.h"

// Fills elements 1 to 359 of the object's image table from element 0.
void BuildRotatedImage(const ObjectStruct* Object);

void DrawObject(const ObjectStruct* Object, int Erase);
void DrawShield(const ObjectStruct* Ship, int Erase);

void MoveAndDisplayObjects();
void MoveAndRotateObject(ObjectStruct* Object);

void FireShells(ObjectStruct* Ship);
void GenerateAsteroids();

// The most objects a break-up, a shot or a new asteroid lets the field hold
// (the cycle benchmark measures a field this full).
constexpr int MAX_LIVE_OBJECTS = 5000;

void CheckForCollisions();
// For the tests that hold the collision test to the plain pair scan: while a
// replacement is set, CheckForCollisions runs it instead (null: its own).
void SetCollisionTestHook(void (*Replacement)());
// Returns 1 when Object became an explosion, 0 when it broke up.
int ExplodeObject(ObjectStruct* Object, ObjectStruct* Hit, int Animate);
void FinishExplosions();
