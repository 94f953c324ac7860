// Text utilities, the generator and the saturating conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "utils.h"

namespace {

// Gives every piece Fgets returns until it returns null. Max is the whole buffer with its
// terminating zero, so a piece holds at most Max - 1 characters.
std::vector<std::string> ReadAllLines(const std::string& Content, int Max) {
    std::FILE* File = std::tmpfile();
    std::fwrite(Content.data(), 1, Content.size(), File);
    std::rewind(File);
    std::vector<std::string> Lines;
    std::vector<char> Buffer(static_cast<std::size_t>(Max));
    while (Fgets(Buffer.data(), Max, File) != nullptr) Lines.emplace_back(Buffer.data());
    std::fclose(File);
    return Lines;
}

// With Max 5, "abcdefgh\n" comes as "abcd", then "efgh", and the line end left over is read by
// itself as an empty string. A caller therefore cannot tell the tail of a long line from a blank
// line.
TEST(Fgets, RemovesOnlyARealLineEnd) {
    const struct {
        const char* Content;
        int Max;
        std::vector<std::string> Lines;
    } Cases[] = {
        {"speed=1\n", 255, {"speed=1"}},
        {"speed=1", 255, {"speed=1"}},                     // last line without a line end, read whole
        {"a=1\nb=2\n", 255, {"a=1", "b=2"}},
        {"\n\n", 255, {"", ""}},
        {"abcdefgh\n", 5, {"abcd", "efgh", ""}},            // a long line comes in pieces
        {"", 255, {}},
        {"a=1\r\nb=2\r", 255, {"a=1", "b=2"}},            // Windows line ends
    };
    for (const auto& Case : Cases) EXPECT_EQ(ReadAllLines(Case.Content, Case.Max), Case.Lines) << Case.Content;
}

// The result is 1 for a whole line, -1 for one cut short and 0 at the end of the file. Size 8
// leaves room for 7 characters: "1234567" fits, while "12345678" gives -1 with its first 7
// characters, and the 8 is skipped so that "next" is read as a line of its own.
TEST(ReadLine, ReadsWholeLinesAndSkipsTheRestOfOneTooLong) {
    const struct {
        std::string Content;
        int Size;
        std::vector<std::pair<int, std::string>> Lines;   // result and text
    } Cases[] = {
        {"a=1\nb=2", 8, {{1, "a=1"}, {1, "b=2"}}},
        {"a=1\r\n\r\n", 8, {{1, "a=1"}, {1, ""}}},
        {"1234567\nnext\n", 8, {{1, "1234567"}, {1, "next"}}},
        {"12345678\nnext\n", 8, {{-1, "1234567"}, {1, "next"}}},   // its rest is no line
        {std::string("a\0b\nc\n", 6), 8, {{1, "a"}, {1, "c"}}},   // a zero byte hides no line end
        {"a=1\r\r\nb\r", 8, {{1, "a=1"}, {1, "b"}}},                // no value ends in "\r"
        {std::string("a\r\0b\n", 5), 8, {{1, "a"}}},
        {"", 8, {}},
    };
    for (const auto& Case : Cases) {
        std::FILE* File = std::tmpfile();
        // Written by length, not as a C string, so that the zero bytes in some cases reach the
        // file.
        std::fwrite(Case.Content.data(), 1, Case.Content.size(), File);
        std::rewind(File);
        std::vector<std::pair<int, std::string>> Lines;
        std::vector<char> Buffer(static_cast<std::size_t>(Case.Size));
        // Only 0 ends the loop; a -1 is recorded and reading goes on with the following line.
        for (int Got; (Got = ReadLine(Buffer.data(), Case.Size, File)) != 0;) Lines.emplace_back(Got, Buffer.data());
        std::fclose(File);
        EXPECT_EQ(Lines, Case.Lines) << Case.Content;
    }
}

// Anything but a letter ends a run, digits included: in "3rd" the r starts a new run, which gives
// "3Rd".
TEST(Fixup, CapitalisesEachRunOfLetters) {
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"", ""},
        {"hello WORLD", "Hello World"},
        {"mcDONALD-smith", "Mcdonald-Smith"},
        {"3rd time", "3Rd Time"},
    };
    for (const auto& Case : Cases) {
        char Buffer[64];
        // The case's text is a literal and must not be written to, so Fixup gets a copy.
        std::strcpy(Buffer, Case.In);
        EXPECT_STREQ(Fixup(Buffer), Case.Out);
    }
}

// Works in place and spares nothing between quotes: 'a' becomes 'A'.
TEST(UpShift, TurnsLettersUpperCase) {
    char Buffer[] = "key code fire='a'";
    UpShift(Buffer);
    EXPECT_STREQ(Buffer, "KEY CODE FIRE='A'");
}

// Even for null the result is a string of its own, which the caller releases with free.
TEST(CopyString, CopiesAndTurnsNullIntoEmpty) {
    char* Empty = CopyString(nullptr);
    ASSERT_NE(Empty, nullptr);
    EXPECT_STREQ(Empty, "");
    char* Copy = CopyString("tyrvane.cfg");
    EXPECT_STREQ(Copy, "tyrvane.cfg");
    std::free(Empty);
    std::free(Copy);
}

TEST(Random, RepeatsForASeedAndStaysNonNegative) {
    SeedRandom(1234);
    std::vector<int> First;
    for (int I = 0; I < 1000; ++I) First.push_back(Random());
    SeedRandom(1234);
    for (int I = 0; I < 1000; ++I) {
        const int R = Random();
        EXPECT_EQ(R, First[static_cast<std::size_t>(I)]);
        EXPECT_GE(R, 0);
    }
    SeedRandom(0);   // the one state the generator would never leave
    // One draw may rightly be 0, since the state 1 shifted right by one gives 0. Only two zeros in
    // a row would show a stuck generator.
    EXPECT_NE(Random() | Random(), 0);
}

TEST(Random, FirstDrawsOfTheDefaultSeedAreFixed) {
    // A logged run must repeat on any machine: these values are the contract.
    SeedRandom(RANDOM_DEFAULT_SEED);
    // Works out the xorshift steps independently of Random. The final shift drops the lowest bit,
    // so the largest state, 0xffffffff, becomes INT_MAX and no draw is negative.
    std::uint32_t X = RANDOM_DEFAULT_SEED;
    for (int I = 0; I < 5; ++I) {
        X ^= X << 13;
        X ^= X >> 17;
        X ^= X << 5;
        EXPECT_EQ(Random(), static_cast<int>(X >> 1));
    }
}

// Halves round away from zero, so -2.5 gives -3 where truncation gives -2. Values beyond int,
// infinities included, stop at INT_MAX or INT_MIN, and NaN gives 0 both ways.
TEST(Conversions, SaturateInsteadOfOverflowing) {
    const double Inf = std::numeric_limits<double>::infinity();
    const struct {
        double In;
        int Truncated;
        int Rounded;
    } Cases[] = {
        {2.5, 2, 3},     {-2.5, -2, -3},      {1.9, 1, 2},       {-1.9, -1, -2},
        {0.0, 0, 0},     {1e20, INT_MAX, INT_MAX}, {-1e20, INT_MIN, INT_MIN},
        {Inf, INT_MAX, INT_MAX}, {-Inf, INT_MIN, INT_MIN}, {std::nan(""), 0, 0},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(TruncateToInt(Case.In), Case.Truncated) << Case.In;
        EXPECT_EQ(RoundHalfAwayToInt(Case.In), Case.Rounded) << Case.In;
    }
}

}  // namespace

namespace {

// Negative angles wrap upwards: -723 + 3 * 360 = 357. INT_MIN leaves a remainder of -128, hence
// 232; it is widened before 360 is taken off, because the subtraction would overflow an int.
TEST(AngleIndex, AnyWholeDegreeLandsInTheTables) {
    const struct {
        std::int64_t In;
        int Out;
    } Cases[] = {{0, 0}, {359, 359}, {360, 0}, {-1, 359}, {-3, 357}, {-723, 357}, {363, 3},
                 {INT_MAX, INT_MAX % 360}, {static_cast<std::int64_t>(INT_MIN) - 360, 232}};
    for (const auto& Case : Cases) EXPECT_EQ(AngleIndex(Case.In), Case.Out) << Case.In;
}

}  // namespace
