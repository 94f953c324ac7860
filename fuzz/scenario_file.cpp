// The scenario file reader and writer, on any input: read it, write it, read
// that and write it again, twice. Whatever the input was, the file the game
// writes holds the 44 lines of the format in their order, reads back
// without a report, and comes out the same the second and third time; and
// after every read the values derived from it lie where their rules put
// them (the volume at most 100, the explosion's life within its 360 frames,
// every per-cycle value of the sign of its per-second value). A written text
// already checked in this run, and a second write that repeats the first,
// need no further read.
#include <cmath>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "globals.h"
#include "options.h"

namespace {

constexpr const char* NAME = "fuzz.cfg";

// The per-cycle rules of parameters.inc.
enum PerCycleRule { VELOCITY, ACCELERATION, WHOLE_VELOCITY, DURATION };

template <typename T>
int SignOf(T Value) {
    return Value > 0 ? 1 : Value < 0 ? -1 : 0;
}

template <typename T>
void CheckSign(const char* Key, float PerSecond, T PerCycle) {
    if (!std::isfinite(PerSecond) || !std::isfinite(Speed)) return;
    const int Sign = SignOf(PerCycle);
    FUZZ_CHECK(Sign == 0 || Sign == SignOf(PerSecond),
               std::string(Key) + ": the per-cycle value has the other sign");
}

void CheckDerivedValues() {
    FUZZ_CHECK(SoundLevel <= 100, "sound level " + std::to_string(SoundLevel));
    FUZZ_CHECK(ExplosionLifeC > -NUM_ANGLES && ExplosionLifeC < NUM_ANGLES,
               "explosion life " + std::to_string(ExplosionLifeC) + " cycles");
#define PARAMETER(Variable, Kind, Key, Defaults)
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) CheckSign(Key, Variable, PerCycle);
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER
}

// Writes the current parameters and returns the file.
std::string Written() {
    FUZZ_CHECK(WriteCfgFile() == 1, "the scenario file was not written");
    return ReadText(NAME);
}

void ReadBack() {
    TakeBoxCount();
    FUZZ_CHECK(ReadCfgFile() == 1, "the written file was not read");
    FUZZ_CHECK(PrepareCfgRewrite() == 1, "the written file holds a line the reader did not take");
    FUZZ_CHECK(TakeBoxCount() == 0, "reading the written file reported something");
    CheckDerivedValues();
}

// The reader keeps the lines it could not use until its next read; one that
// finds no file lets them go, so that libFuzzer does not take them for a
// leak of this input and run it again to look for one.
void ForgetUnreadLines() {
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "missing.cfg");
    ReadCfgFile();
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", NAME);
    TakeBoxCount();
}

void CheckFormat(const std::string& Text) {
    FUZZ_CHECK(CountLines(Text) == ScenarioParameters().size(),
               std::to_string(CountLines(Text)) + " lines:\n" + Text);
    std::size_t At = 0;
    for (const CfgRow& Row : ScenarioParameters()) {
        const std::string Start = std::string(Row.Key) + "=";
        FUZZ_CHECK(Text.compare(At, Start.size(), Start) == 0, "no line " + Start + " in its place:\n" + Text);
        At = Text.find('\n', At) + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzSetUp();
    WriteInput(NAME, Data, Size);
    SetDefaultOptions();
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", NAME);
    ReadCfgFile();
    CheckDerivedValues();
    const std::string First = Written();
    CheckFormat(First);
    // A written file holds every line, so what reading it leaves depends on
    // its text alone: a text checked once need not be read back again.
    if (!FirstTime(First)) {
        ForgetUnreadLines();
        return 0;
    }
    ReadBack();
    const std::string Second = Written();
    // The same text read again gives the same parameters and the same file.
    if (Second == First) return 0;
    ReadBack();
    const std::string Third = Written();
    FUZZ_CHECK(Second == Third, "the second and third writes differ:\n" + Second + "----\n" + Third);
    return 0;
}
