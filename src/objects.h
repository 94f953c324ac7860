// objects: the pool of object records.
//
// A game's objects are records of ObjectList; a record that leaves the game
// goes to FreeList and is taken again before the heap is asked, so a game
// allocates only while it has more objects than ever before. The records
// belong to the game thread; the pool is used there, and by start-up and
// the tests before it runs.
#pragma once

#include "globals.h"

// A new record: a copy of Like, its controls and their history cleared, on
// no list. Ends the program ("Memory allocation failure") when no record
// can be had.
//
// Every record NewObject returns belongs in ObjectList; one unlinked from it
// goes back through FreeObject (to the head of FreeList), so that
// LiveObjectCount stays the length of ObjectList without walking it.
ObjectStruct* NewObject(const ObjectStruct* Like);
void FreeObject(ObjectStruct* Object);
int LiveObjectCount();
// ObjectList starts empty, as at the start of a game, whose records went to
// FreeList with the end of the last one.
void EmptyObjectList();
// List becomes ObjectList again, its records counted (a game that was kept
// aside, off both lists, while a replay played).
void AdoptObjectList(ObjectStruct* List);
// Clears the five controls, what the keyboard or the pilot sets.
void ClearControls(ObjectStruct* Object);
// Clears the controls and the motion code's shield and thrust history: a
// record that starts a new life (a new object, an explosion).
void ClearControlsAndHistory(ObjectStruct* Object);
// Hands every record of ObjectList to FreeList in one step, as at the end
// of a game; ObjectList becomes empty.
void ReturnAllObjects();
// Gives every record of ObjectList and FreeList back to the heap; both
// become empty (the start of a run).
void ReleaseAllObjects();
int SizeOfList(const ObjectStruct* List);
// The kinds of ObjectList in the log, after Title: a diagnostic aid kept on
// purpose for whoever debugs the pool. No flow of the program calls it,
// only its test does.
void PrintObjectList(const char* Title);
