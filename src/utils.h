// utils: small text and number helpers shared by the file readers, the
// dialogs and the simulation, and the game's pseudo-random generator.
#pragma once

#include <cstdint>
#include <cstdio>

// A new heap copy of S (an empty string for null); release it with free().
char* CopyString(const char* S);

// Reads one line of at most Max - 1 characters into Buffer and removes its
// line end, where there is one. Returns Buffer, or null at the end of the
// file or on a read error. A longer line comes back in pieces.
char* Fgets(char* Buffer, int Max, std::FILE* InFile);

// Capitalises each run of letters in place: first letter upper, rest lower.
char* Fixup(char* S);

// Turns every letter of Buffer into upper case in place.
void UpShift(char* Buffer);

// Folds A to Z to lower case in place.
void DownShiftAscii(char* Buffer);

// The game's pseudo-random generator: a 32-bit xorshift generator (Marsaglia,
// shift triple 13, 17, 5) whose result is the state's upper 31 bits, so every
// draw is a non-negative int. The same seed gives the same sequence on any
// machine. The default seed is RANDOM_DEFAULT_SEED.
constexpr std::uint32_t RANDOM_DEFAULT_SEED = 0x2545f491u;
int Random();
void SeedRandom(std::uint32_t Seed);

// Float-to-int conversions that never overflow: out-of-range values saturate
// at the int limits and NaN gives 0.
int TruncateToInt(double Value);          // toward zero
int RoundHalfAwayToInt(double Value);     // half away from zero

// A table index 0..359 for any whole number of degrees (a proper modulo), so
// a turn by a negative or huge rotation velocity still lands in the tables.
int AngleIndex(std::int64_t Angle);

// A date ddMmmyy ("01Jan96"; the month's case is normalised in place) as
// yy * 10000 + month * 100 + day, or 0 when it is not one.
long EncodeDate(char* Date);
