// PLACEHOLDER until the options module lands.
#include "options.h"
int SetDefaultOptions() { return SetDefaults(Tyrvane); }
int SetDefaults(Game) { return 1; }
int RecomputeInternalParameters() { return 1; }
void BuildExplosionImage(const ObjectStruct*, Image*) {}
int ReadCfgFile() { return 0; }
int WriteCfgFile() { return 0; }
int GetCfgFileName(int) { return 1; }
void CreateBuiltinConfigFiles() {}
int ReadIniFile() { return 0; }
int WriteIniFile() { return 0; }
