// tyrvane: start-up and shutdown, the main window procedure, the game thread
// and its cycle, the end-of-game rule and the score, and the object pool.
//
// The two threads meet here. The main thread runs the window procedure; the
// game thread runs GameThread. They share, without a lock, only the Relaxed
// values of globals.h; everything else the main thread changes while the
// game thread stands suspended at its safe point between cycles.
#pragma once

#include <cstdint>

#include "globals.h"

int TyrvaneMain();                // what main() runs; returns the exit status
void Initialize();
void RepositionDisplays();
// Places the time and score texts for a client rectangle.
void PlaceDisplays(const Rect& Client);
int WantToChange();

std::uint32_t MainWindowFunction(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1,
                                 std::uint32_t Parm2);

void GameThread(std::uint32_t Parameter);
void InitializeForGame();
int CheckForEndOfGame();
// One cycle of a running game, steps a to k; returns 1 when the game ended.
int RunOneCycle(int TimerOverflow);
void ShowNumber(const char* Title, int Number, int X, int Y, int Color);
void FillSinCosTables();
void BuildAllRotatedImages();

ObjectStruct* NewObject(const ObjectStruct* Like);
// Clears the five controls and the shield and thrust history of a record.
void ClearControls(ObjectStruct* Object);
int SizeOfList(const ObjectStruct* List);
void PrintObjectList(const char* Title);
