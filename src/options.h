// options: the game parameters, their built-in scenarios, the scenario files
// and the settings file.
//
// Each parameter has a per-second form (what the user sets and the files
// store) and a per-cycle form (what the simulation reads), derived with the
// cycle rate of 33 and the factor Speed by RecomputeInternalParameters.
// Everything here runs on the main thread, before the game thread exists or
// while it is suspended.
#pragma once

#include "globals.h"

int SetDefaultOptions();          // the Tyrvane scenario; returns 1
int SetDefaults(Game G);          // one built-in scenario; returns 1
int RecomputeInternalParameters();

// Explosion frames 0 .. ExplosionLifeC - 1: scaled copies of the prototype's image.
void BuildExplosionImage(const ObjectStruct* Prototype, Image* Table);

int ReadCfgFile();                // 1 when read, 0 when it cannot be opened
int WriteCfgFile();               // 1 when written, 0 on any failure
int GetCfgFileName(int Open);     // asks for a file name; returns 1
void CreateBuiltinConfigFiles();  // the six scenario files, in the current directory

int ReadIniFile();
int WriteIniFile();
