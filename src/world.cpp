// PLACEHOLDER until the world module lands.
#include "world.h"
void BuildRotatedImage(const ObjectStruct*) {}
void DrawObject(const ObjectStruct*, int) {}
void DrawShield(const ObjectStruct*, int) {}
void MoveAndDisplayObjects() {}
void MoveAndRotateObject(ObjectStruct*) {}
void FireShells(ObjectStruct*) {}
void GenerateAsteroids() {}
void CheckForCollisions() {}
int ExplodeObject(ObjectStruct*, ObjectStruct*, int) { return 1; }
void FinishExplosions() {}
