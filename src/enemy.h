// enemy: the automatic pilot. It flies a ship (the enemy's, and the player's
// in auto play) by setting its control fields at the start of every cycle:
// first into orbit around the sun, then defending against incoming objects
// and attacking the opponent with predicted shots.
#pragma once

#include "globals.h"

void EnemyShipActions(ObjectStruct* Ship, ObjectStruct* Opponent);
ObjectStruct* FindIncomingObjects(ObjectStruct* Target);
int IsPotentialCollision(float P1x, float P1y, float V1x, float V1y, float P2x, float P2y, float V2x,
                         float V2y, float Distance, int* Earliest, int* Latest);
void PointAtObject(ObjectStruct* Object, ObjectStruct* Ship);
int ShotNowWouldHit(ObjectStruct* Target, int Threshold, ObjectStruct* Ship);
