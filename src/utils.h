// utils: small text and number helpers shared by the file readers, the
// dialogs and the simulation, and the game's pseudo-random generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A new heap copy of S (an empty string for null); release it with free().
// When the heap is exhausted it reports "'malloc' failure in 'CopyString'."
// through the report set with SetAllocationFailureReport, which ends the
// program; without one, the text goes to standard error as "Error: text"
// and the process ends with exit code 1.
char* CopyString(const char* S);
// utils sits below the messages that report errors, so start-up hands it
// the program's fatal report (FatalError) here rather than utils calling up.
using AllocationFailureReport = void (*)(const char* Text);
void SetAllocationFailureReport(AllocationFailureReport Report);

// Reads one line of at most Max - 1 characters into Buffer and removes its
// line end ("\n" or "\r\n"), where there is one. Returns Buffer, or null at
// the end of the file or on a read error. A longer line comes back in pieces.
char* Fgets(char* Buffer, int Max, std::FILE* InFile);

// Reads one whole line into Buffer, without its line end ("\n" or "\r\n")
// and without carriage returns at the end of what it holds.
// Returns 1 for a line, 0 at the end of the file or on a read error, and -1
// for a line longer than Size - 1 characters: its rest is skipped, so the
// next call reads the next line, and Buffer holds its beginning.
int ReadLine(char* Buffer, int Size, std::FILE* File);

// Capitalises each run of letters in place: first letter upper, rest lower.
char* Fixup(char* S);

// Turns every letter of Buffer into upper case in place. Kept as one of the
// text utilities this module offers beside CopyString, Fgets and Fixup,
// though nothing in the game calls it (only its test does).
void UpShift(char* Buffer);

// Folds A to Z to lower case in place.
void DownShiftAscii(char* Buffer);

// Numbers in the game's files (and typed into its dialogs) are those of the
// C locale whatever the user's locale says: a point before the decimals and
// no grouping. The scanners read as the C library's "%d", "%g" and "%x" do
// in the C locale: leading white space is skipped and the number ends where
// its characters end. Each returns a pointer just past the number, or null
// when there is none; the variable then keeps its value. A decimal beyond
// the int range saturates, a hexadecimal keeps its low 32 bits.
const char* ScanInt(const char* Text, int* Value);
const char* ScanFloat(const char* Text, float* Value);
const char* ScanHex(const char* Text, int* Value);
// True when Text holds nothing but blanks (what may follow a number).
bool OnlyBlanks(const char* Text);
// Value as "%g" writes it in the C locale (six significant digits, the
// shorter of fixed and exponential notation) into Buffer; returns Buffer.
constexpr std::size_t FORMAT_FLOAT_SIZE = 32;
char* FormatFloat(double Value, char* Buffer, std::size_t Size);

// The game's pseudo-random generator: a 32-bit xorshift generator (Marsaglia,
// shift triple 13, 17, 5) whose result is the state's upper 31 bits, so every
// draw is a non-negative int. The same seed gives the same sequence on any
// machine. The default seed is RANDOM_DEFAULT_SEED.
constexpr std::uint32_t RANDOM_DEFAULT_SEED = 0x2545f491u;
int Random();
void SeedRandom(std::uint32_t Seed);
// The generator's state (never 0): SeedRandom with it goes on from here,
// as replays need.
std::uint32_t RandomGeneratorState();

// Float-to-int conversions that never overflow: out-of-range values saturate
// at the int limits and NaN gives 0.
int TruncateToInt(double Value);          // toward zero
// The same for the simulation's floats, which a double holds exactly.
inline int TruncateToInt(float Value) { return TruncateToInt(static_cast<double>(Value)); }
int RoundHalfAwayToInt(double Value);     // half away from zero

// A + B, saturated at the int limits instead of overflowing.
int SaturatingAdd(int A, int B);

// A table index 0..359 for any whole number of degrees (a proper modulo), so
// a turn by a negative or huge rotation velocity still lands in the tables.
int AngleIndex(std::int64_t Angle);

// A date ddMmmyy ("01Jan96"; the month's case is normalised in place) as
// yy * 10000 + month * 100 + day, or 0 when it is not one.
long EncodeDate(char* Date);
