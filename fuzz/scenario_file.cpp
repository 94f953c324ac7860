// The scenario file reader and writer, on any input: read it, write it, read
// that and write it again, twice. Whatever the input was, the file the game
// writes holds the 44 lines of the format in their order, reads back
// without a report, and comes out the same the second and third time; and
// after every read the values derived from it lie where their rules put
// them (the volume at most 100, the explosion's life within its 360 frames,
// every per-cycle value of the sign of its per-second value). A written text
// already checked in this run, and a second write that repeats the first,
// need no further read. Everything happens in memory (ReadCfgText and
// ScenarioText, the line loop and the writer of the file's own reader and
// writer): the target opens no file.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "globals.h"
#include "options.h"

namespace {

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

// What the game writes of the current parameters.
std::string Written() {
    const std::string Text = ScenarioText();
    FUZZ_CHECK(!Text.empty(), "the scenario was not written");
    return Text;
}

void ReadBack(const std::string& Text) {
    TakeBoxCount();
    FUZZ_CHECK(ReadCfgText(Text) == 0, "the written file holds a line the reader did not take");
    FUZZ_CHECK(TakeBoxCount() == 0, "reading the written file reported something");
    CheckDerivedValues();
}

// The reader keeps the lines it could not use until its next read; an empty
// read lets them go, so that libFuzzer does not take them for a leak of this
// input and run it again to look for one. (The text it keeps, a copy of the
// input, replaces the last one: one allocation made, one freed.)
void ForgetUnreadLines() {
    ReadCfgText({});
    TakeBoxCount();
}

// The Tyrvane scenario's values, kept once: each input starts from them
// without SetDefaultOptions' derived values and explosion image, which the
// read derives again anyway.
void RestoreDefaults() {
    static_assert(sizeof(int) == 4 && sizeof(float) == 4 && sizeof(std::uint32_t) == 4);
    static std::vector<std::array<unsigned char, 4>> Kept;
    const auto Rows = ScenarioParameters();
    if (Kept.empty()) {
        SetDefaultOptions();
        for (const CfgRow& Row : Rows) {
            std::array<unsigned char, 4> Value;
            std::memcpy(Value.data(), Row.Variable, Value.size());
            Kept.push_back(Value);
        }
    }
    for (std::size_t I = 0; I < Rows.size(); ++I) std::memcpy(Rows[I].Variable, Kept[I].data(), Kept[I].size());
}

void CheckFormat(const std::string& Text) {
    FUZZ_CHECK(CountLines(Text) == ScenarioParameters().size(),
               std::to_string(CountLines(Text)) + " lines:\n" + Text);
    const std::string_view Lines = Text;
    std::size_t At = 0;
    for (const CfgRow& Row : ScenarioParameters()) {
        const std::string_view Key = Row.Key;
        FUZZ_CHECK(Lines.substr(At, Key.size()) == Key && Lines.substr(At + Key.size(), 1) == "=",
                   "no line " + std::string(Key) + "= in its place:\n" + Text);
        At = Text.find('\n', At) + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzSetUp();
    RestoreDefaults();
    const std::size_t Unread = ReadCfgText(std::string_view(reinterpret_cast<const char*>(Data), Size));
    CheckDerivedValues();
    const std::string First = Written();
    CheckFormat(First);
    // A written file holds every line, so what reading it leaves depends on
    // its text alone: a text checked once need not be read back again.
    if (!FirstTime(First)) {
        if (Unread > 0) ForgetUnreadLines();
        return 0;
    }
    ReadBack(First);
    const std::string Second = Written();
    // The same text read again gives the same parameters and the same file.
    if (Second == First) return 0;
    ReadBack(Second);
    const std::string Third = Written();
    FUZZ_CHECK(Second == Third, "the second and third writes differ:\n" + Second + "----\n" + Third);
    return 0;
}
