// Text utilities, the pseudo-random generator and saturating conversions.
#include "utils.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pmutils.h"

char* CopyString(const char* S) {
    if (S == nullptr) return CopyString("");
    const std::size_t Length = std::strlen(S);
    char* Copy = static_cast<char*>(std::malloc(Length + 1));
    if (Copy == nullptr) Message(SEV_ERROR, "'malloc' failure in 'CopyString'.");
    std::memcpy(Copy, S, Length + 1);
    return Copy;
}

char* Fgets(char* Buffer, int Max, std::FILE* InFile) {
    if (std::fgets(Buffer, Max, InFile) == nullptr) return nullptr;
    // Only a line end is removed: a piece of a long line and a last line
    // without a line end come back whole.
    const std::size_t Length = std::strlen(Buffer);
    if (Length > 0 && Buffer[Length - 1] == '\n') Buffer[Length - 1] = '\0';
    return Buffer;
}

char* Fixup(char* S) {
    bool WordStart = true;
    for (char* C = S; *C != '\0'; ++C) {
        const unsigned char U = static_cast<unsigned char>(*C);
        if (std::isalpha(U)) {
            *C = static_cast<char>(WordStart ? std::toupper(U) : std::tolower(U));
            WordStart = false;
        } else {
            WordStart = true;
        }
    }
    return S;
}

void UpShift(char* Buffer) {
    for (char* C = Buffer; *C != '\0'; ++C) *C = static_cast<char>(std::toupper(static_cast<unsigned char>(*C)));
}

void DownShiftAscii(char* Buffer) {
    for (char* C = Buffer; *C != '\0'; ++C)
        if (*C >= 'A' && *C <= 'Z') *C = static_cast<char>(*C - 'A' + 'a');
}

// Only the game thread draws random numbers once the game runs; start-up
// seeds the generator before that thread exists.
static std::uint32_t RandomState = RANDOM_DEFAULT_SEED;

int Random() {
    std::uint32_t X = RandomState;
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    RandomState = X;
    return static_cast<int>(X >> 1);
}

void SeedRandom(std::uint32_t Seed) {
    // Zero is the one state xorshift never leaves.
    RandomState = Seed != 0 ? Seed : RANDOM_DEFAULT_SEED;
}

int TruncateToInt(double Value) {
    if (std::isnan(Value)) return 0;
    if (Value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (Value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(Value);
}

int RoundHalfAwayToInt(double Value) {
    return TruncateToInt(Value >= 0.0 ? Value + 0.5 : Value - 0.5);
}

int AngleIndex(std::int64_t Angle) {
    const std::int64_t Index = Angle % 360;
    return static_cast<int>(Index < 0 ? Index + 360 : Index);
}
