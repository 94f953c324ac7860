// Text utilities, the pseudo-random generator and saturating conversions.
#include "utils.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <cstdio>

static AllocationFailureReport ReportAllocationFailure = nullptr;

void SetAllocationFailureReport(AllocationFailureReport Report) { ReportAllocationFailure = Report; }

[[noreturn]] static void AllocationFailed(const char* Text) {
    if (ReportAllocationFailure != nullptr) ReportAllocationFailure(Text);
    std::fprintf(stderr, "Error: %s\n", Text);
    std::exit(1);
}

char* CopyString(const char* S) {
    if (S == nullptr) return CopyString("");
    const std::size_t Length = std::strlen(S);
    char* Copy = static_cast<char*>(std::malloc(Length + 1));
    if (Copy == nullptr) AllocationFailed("'malloc' failure in 'CopyString'.");
    std::memcpy(Copy, S, Length + 1);
    return Copy;
}

char* Fgets(char* Buffer, int Max, std::FILE* InFile) {
    if (std::fgets(Buffer, Max, InFile) == nullptr) return nullptr;
    // Only a line end is removed: a piece of a long line and a last line
    // without a line end come back whole. A file written on another system
    // ends its lines with "\r\n"; the "\r" is no part of the value.
    std::size_t Length = std::strlen(Buffer);
    if (Length > 0 && Buffer[Length - 1] == '\n') Buffer[--Length] = '\0';
    if (Length > 0 && Buffer[Length - 1] == '\r') Buffer[--Length] = '\0';
    return Buffer;
}

int ReadLine(char* Buffer, int Size, std::FILE* File) {
    // Character by character, so that a zero byte in the line cannot hide
    // where it ends.
    int Length = 0;
    bool Any = false;
    bool TooLong = false;
    for (int C = std::getc(File); C != EOF; C = std::getc(File)) {
        Any = true;
        if (C == '\n') break;
        if (Length < Size - 1) Buffer[Length++] = static_cast<char>(C);
        else TooLong = true;
    }
    if (!Any) return 0;
    Buffer[Length] = '\0';
    if (TooLong) return -1;
    // No carriage return ends a value: a file that went through two
    // conversions ends its lines with "\r\r\n", and a value written back
    // with one would lose one at every read.
    for (std::size_t End = std::strlen(Buffer); End > 0 && Buffer[End - 1] == '\r'; --End) Buffer[End - 1] = '\0';
    return 1;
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

// The C locale, for scanning whatever locale the process has.
static locale_t CLocale() {
    static const locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return Locale;
}

const char* ScanInt(const char* Text, int* Value) {
    char* End = nullptr;
    const long long V = strtoll_l(Text, &End, 10, CLocale());
    if (End == Text) return nullptr;
    *Value = V > INT_MAX ? INT_MAX : V < INT_MIN ? INT_MIN : static_cast<int>(V);
    return End;
}

const char* ScanFloat(const char* Text, float* Value) {
    char* End = nullptr;
    const float V = strtof_l(Text, &End, CLocale());
    if (End == Text) return nullptr;
    *Value = V;
    return End;
}

const char* ScanHex(const char* Text, int* Value) {
    char* End = nullptr;
    const unsigned long long V = strtoull_l(Text, &End, 16, CLocale());
    if (End == Text) return nullptr;
    *Value = static_cast<int>(static_cast<std::uint32_t>(V));
    return End;
}

bool OnlyBlanks(const char* Text) {
    for (; *Text != '\0'; ++Text)
        if (*Text != ' ' && *Text != '\t') return false;
    return true;
}

char* FormatFloat(double Value, char* Buffer, std::size_t Size) {
    if (Size == 0) return Buffer;
    // std::to_chars with a precision is "%.6g" in the C locale.
    const auto Result = std::to_chars(Buffer, Buffer + Size - 1, Value, std::chars_format::general, 6);
    *(Result.ec == std::errc{} ? Result.ptr : Buffer) = '\0';
    return Buffer;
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

std::uint32_t RandomGeneratorState() { return RandomState; }

int TruncateToInt(double Value) {
    if (std::isnan(Value)) return 0;
    if (Value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (Value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(Value);
}

int RoundHalfAwayToInt(double Value) {
    return TruncateToInt(Value >= 0.0 ? Value + 0.5 : Value - 0.5);
}

int SaturatingAdd(int A, int B) {
    int Sum = 0;
    if (!__builtin_add_overflow(A, B, &Sum)) return Sum;
    return B > 0 ? INT_MAX : INT_MIN;
}

int AngleIndex(std::int64_t Angle) {
    const std::int64_t Index = Angle % 360;
    return static_cast<int>(Index < 0 ? Index + 360 : Index);
}

long EncodeDate(char* Date) {
    static const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (std::strlen(Date) != 7) return 0;
    auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; };
    auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
    auto Digit = [](char C) { return C >= '0' && C <= '9'; };
    Date[2] = Upper(Date[2]);
    Date[3] = Lower(Date[3]);
    Date[4] = Lower(Date[4]);
    if (!Digit(Date[0]) || !Digit(Date[1]) || !Digit(Date[5]) || !Digit(Date[6])) return 0;
    int Month = 0;
    while (Month < 12 && std::strncmp(Date + 2, Months[Month], 3) != 0) ++Month;
    if (Month == 12) return 0;
    const int Day = (Date[0] - '0') * 10 + (Date[1] - '0');
    if (Day > MonthDays[Month]) return 0;
    const int Year = (Date[5] - '0') * 10 + (Date[6] - '0');
    return Year * 10000L + (Month + 1) * 100L + Day;
}
